#pragma once
// QML's view of the shared sleep-sound player: the catalogue in the app language, what plays, the
// user's volume (at most 0.5, applied at once to a playing sound), play and stop.
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

class SoundscapePlayer;

class SleepSoundFacade : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(SoundscapePlayer)
    QML_SINGLETON
    Q_DISABLE_COPY_MOVE(SleepSoundFacade)
    Q_PROPERTY(QVariantList catalogue READ catalogue NOTIFY catalogueChanged FINAL)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged FINAL)
    Q_PROPERTY(QString currentSoundscapeId READ currentSoundscapeId NOTIFY currentChanged FINAL)
    Q_PROPERTY(double volume READ volume WRITE setVolume NOTIFY volumeChanged FINAL)

public:
    explicit SleepSoundFacade(SoundscapePlayer& player, QObject* parent = nullptr);
    static SleepSoundFacade* create(QQmlEngine*, QJSEngine*);

    /// [{id, name, icon}] of the catalogue, in catalogue order.
    QVariantList catalogue() const;
    bool isPlaying() const;
    QString currentSoundscapeId() const;
    double volume() const;
    void setVolume(double volume);

    /// The picker's preview (SoundscapePlayer::preview): the sound starts a moment later.
    Q_INVOKABLE void play(const QString& soundscapeID);
    Q_INVOKABLE void stop();
    /// The catalogue name of an id in the app language; empty for none or an unknown id.
    Q_INVOKABLE QString nameOf(const QString& soundscapeID) const;
    /// The catalogue icon of an id; empty for none or an unknown id.
    Q_INVOKABLE QString iconOf(const QString& soundscapeID) const;

signals:
    void catalogueChanged();
    void isPlayingChanged();
    void currentChanged();
    void volumeChanged();

private:
    SoundscapePlayer& player_;
};
