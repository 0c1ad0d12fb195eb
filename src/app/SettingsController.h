#pragma once
// What the settings screen shows beyond the plain settings: the audio storage in use against its
// limit, the body-mass index, the names of the pickers' choices, the bedtime reminder and the
// health permission, and the about rows. Every text follows the language at once.
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

class HealthKitService;

class SettingsController : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsController)
    QML_ELEMENT
    /// Megabytes of night audio on disk, measured when the screen asks (refreshStorage()).
    Q_PROPERTY(double storageUsedMB READ storageUsedMB NOTIFY storageChanged FINAL)
    Q_PROPERTY(QString formattedStorageUsed READ formattedStorageUsed NOTIFY storageChanged FINAL)
    Q_PROPERTY(bool showStorageBar READ showStorageBar NOTIFY storageChanged FINAL)
    Q_PROPERTY(double storageFraction READ storageFraction NOTIFY storageChanged FINAL)
    Q_PROPERTY(bool storageNearLimit READ storageNearLimit NOTIFY storageChanged FINAL)
    Q_PROPERTY(bool storageAlmostFull READ storageAlmostFull NOTIFY storageChanged FINAL)
    /// While cleanupOldAudio()'s folders are being removed.
    Q_PROPERTY(bool cleaningUp READ cleaningUp NOTIFY cleaningUpChanged FINAL)
    /// [{value, label}] for 500 MB … 5 GB and unlimited.
    Q_PROPERTY(QVariantList storageLimits READ storageLimits NOTIFY textsChanged FINAL)
    Q_PROPERTY(bool hasBmi READ hasBmi NOTIFY textsChanged FINAL)
    Q_PROPERTY(QString formattedBmi READ formattedBmi NOTIFY textsChanged FINAL)
    Q_PROPERTY(bool overweight READ overweight NOTIFY textsChanged FINAL)
    Q_PROPERTY(QString bmiCategory READ bmiCategory NOTIFY textsChanged FINAL)
    Q_PROPERTY(QString sensitivityName READ sensitivityName NOTIFY textsChanged FINAL)
    Q_PROPERTY(QString dimDelayText READ dimDelayText NOTIFY textsChanged FINAL)
    /// [{value, name, description}] in picker order.
    Q_PROPERTY(QVariantList recordingModes READ recordingModes NOTIFY textsChanged FINAL)
    /// [{value, name}]
    Q_PROPERTY(QVariantList themes READ themes NOTIFY textsChanged FINAL)
    Q_PROPERTY(QVariantList skins READ skins NOTIFY textsChanged FINAL)
    Q_PROPERTY(bool healthAvailable READ healthAvailable CONSTANT FINAL)
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT FINAL)
    Q_PROPERTY(QString osName READ osName CONSTANT FINAL)
    Q_PROPERTY(QString osVersion READ osVersion CONSTANT FINAL)

public:
    explicit SettingsController(QObject* parent = nullptr);
    ~SettingsController() override;

    double storageUsedMB() const { return storageUsedMB_; }
    QString formattedStorageUsed() const;
    bool showStorageBar() const;
    double storageFraction() const;
    bool storageNearLimit() const;
    bool storageAlmostFull() const;
    bool cleaningUp() const { return cleaningUp_; }
    QVariantList storageLimits() const;
    bool hasBmi() const;
    QString formattedBmi() const;
    bool overweight() const;
    QString bmiCategory() const;
    QString sensitivityName() const;
    QString dimDelayText() const;
    QVariantList recordingModes() const;
    QVariantList themes() const;
    QVariantList skins() const;
    bool healthAvailable() const;
    static QString appVersion() { return QStringLiteral("1.0.1"); }
    static QString osName();
    static QString osVersion();

    /// Measures the audio storage on a worker; storageChanged() when the figure is in.
    Q_INVOKABLE void refreshStorage();
    /// Deletes the audio of every night but the newest (see StorageCleanup.h): the clip records
    /// at once, the folders on a worker; oldAudioDeleted() when they are gone, then re-measures.
    /// A call while the folders are still being removed does nothing.
    Q_INVOKABLE void cleanupOldAudio();
    /// The reminder switch: on asks for permission and schedules at the stored time; off removes
    /// the pending reminder.
    Q_INVOKABLE void setReminderEnabled(bool enabled);
    /// The reminder's time picker: stores the time and schedules again.
    Q_INVOKABLE void setReminderTime(int hour, int minute);
    /// The health switch turned on: true when permission was granted (the setting follows);
    /// false stores the setting off and the screen shows healthError.
    Q_INVOKABLE bool enableHealth();
    Q_INVOKABLE QString healthError() const;
    /// The app's README (Markdown), built in.
    Q_INVOKABLE static QString readme();

signals:
    void storageChanged();
    void textsChanged();
    void cleaningUpChanged();
    /// The audio folders of these many nights are gone.
    void oldAudioDeleted(int nights);

private:
    HealthKitService& health() const;
    void setStorageUsed(double mb);
    void setCleaningUp(bool running);

    double storageUsedMB_ = 0;
    bool cleaningUp_ = false;
    std::shared_ptr<int> measureToken_;
};
