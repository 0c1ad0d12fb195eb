#pragma once
// QML's view of the alarm sounds: the catalogue and the alarm sheet's preview. A preview plays the
// entry's resource file when the app has one, otherwise the same synthesised tone the alarm rings
// with, once, at the setting alarmVolume. The tone is made on a worker thread.
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>
#include <memory>

class AudioPlayer;
class AudioPlayerFactory;
class AlarmService;

class AlarmFacade : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(AlarmService)
    QML_SINGLETON
    Q_DISABLE_COPY_MOVE(AlarmFacade)
    Q_PROPERTY(QVariantList sounds READ sounds CONSTANT FINAL)
    /// The file of the running (or last failed) preview; empty when none.
    Q_PROPERTY(QString previewFile READ previewFile NOTIFY previewChanged FINAL)

public:
    AlarmFacade(AlarmService& alarm, AudioPlayerFactory& players, QObject* parent = nullptr);
    ~AlarmFacade() override;
    static AlarmFacade* create(QQmlEngine*, QJSEngine*);

    /// [{id, name, icon}] of the alarm catalogue, in order.
    QVariantList sounds() const;
    QString previewFile() const { return previewFile_; }

    /// Stops the previous preview and plays this sound once at alarmVolume.
    Q_INVOKABLE void preview(const QString& soundID);
    /// Stops and drops a running preview.
    Q_INVOKABLE void stopPreview();

signals:
    void previewChanged();

private:
    struct Prepared {
        QString path;
        std::unique_ptr<AudioPlayer> player; ///< null with `error` when the file cannot be opened
        QString error;
    };
    void play(Prepared prepared);

    AlarmService& alarm_;
    AudioPlayerFactory& players_;
    std::unique_ptr<AudioPlayer> previewPlayer_;
    QString previewFile_;
    quint64 generation_ = 0; ///< a tone made for an older preview is dropped
};
