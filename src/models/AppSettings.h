#pragma once
// The user's preferences, each persisted at once under a fixed key with a fixed default. A key that
// is absent, or holds a value of another type, reads as its default.
#include <QDateTime>
#include <QObject>
#include <QHash>
#include <QSettings>
#include <QTimer>
#include <memory>
#include <optional>

// Declares the pair only; the matching DV_ macro in the source file defines it and holds the
// default. A new setting needs both, plus a Q_PROPERTY line if QML is to use it. Undefined again
// at the end of this header so that it does not leak into includers.
#define DV_SETTING(Type, name, Setter)                                                             \
    Type name() const;                                                                             \
    void Setter(Type value);

class AppSettings : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppSettings)
    Q_PROPERTY(QString recordingMode READ recordingMode WRITE setRecordingMode NOTIFY changed FINAL)
    Q_PROPERTY(int samplesCount READ samplesCount WRITE setSamplesCount NOTIFY changed FINAL)
    Q_PROPERTY(int sensitivityLevel READ sensitivityLevel WRITE setSensitivityLevel NOTIFY changed FINAL)
    Q_PROPERTY(int storageLimitMB READ storageLimitMB WRITE setStorageLimitMB NOTIFY changed FINAL)
    Q_PROPERTY(bool reminderEnabled READ reminderEnabled WRITE setReminderEnabled NOTIFY changed FINAL)
    Q_PROPERTY(int reminderHour READ reminderHour WRITE setReminderHour NOTIFY changed FINAL)
    Q_PROPERTY(int reminderMinute READ reminderMinute WRITE setReminderMinute NOTIFY changed FINAL)
    Q_PROPERTY(bool healthKitEnabled READ healthKitEnabled WRITE setHealthKitEnabled NOTIFY changed FINAL)
    Q_PROPERTY(QString appTheme READ appTheme WRITE setAppTheme NOTIFY changed FINAL)
    Q_PROPERTY(bool hasCompletedOnboarding READ hasCompletedOnboarding WRITE setHasCompletedOnboarding NOTIFY changed FINAL)
    Q_PROPERTY(int sleepDelay READ sleepDelay WRITE setSleepDelay NOTIFY changed FINAL)
    Q_PROPERTY(bool alarmEnabled READ alarmEnabled WRITE setAlarmEnabled NOTIFY changed FINAL)
    Q_PROPERTY(int alarmHour READ alarmHour WRITE setAlarmHour NOTIFY changed FINAL)
    Q_PROPERTY(int alarmMinute READ alarmMinute WRITE setAlarmMinute NOTIFY changed FINAL)
    Q_PROPERTY(QString alarmSoundName READ alarmSoundName WRITE setAlarmSoundName NOTIFY changed FINAL)
    Q_PROPERTY(QString selectedSoundscape READ selectedSoundscape WRITE setSelectedSoundscape NOTIFY changed FINAL)
    Q_PROPERTY(double userWeight READ userWeight WRITE setUserWeight NOTIFY changed FINAL)
    Q_PROPERTY(double userHeight READ userHeight WRITE setUserHeight NOTIFY changed FINAL)
    Q_PROPERTY(int screenDimDelay READ screenDimDelay WRITE setScreenDimDelay NOTIFY changed FINAL)
    Q_PROPERTY(bool disclaimerEnabled READ disclaimerEnabled WRITE setDisclaimerEnabled NOTIFY changed FINAL)
    Q_PROPERTY(double alarmVolume READ alarmVolume WRITE setAlarmVolume NOTIFY changed FINAL)
    Q_PROPERTY(bool alarmGradualIncrease READ alarmGradualIncrease WRITE setAlarmGradualIncrease NOTIFY changed FINAL)
    Q_PROPERTY(double soundscapeVolume READ soundscapeVolume WRITE setSoundscapeVolume NOTIFY changed FINAL)
    Q_PROPERTY(QString colorSkin READ colorSkin WRITE setColorSkin NOTIFY changed FINAL)
    Q_PROPERTY(QString appLanguage READ appLanguage WRITE setAppLanguage NOTIFY changed FINAL)
    Q_PROPERTY(QVariant bmi READ bmiVariant NOTIFY changed FINAL)
    Q_PROPERTY(QString bmiCategory READ bmiCategory NOTIFY changed FINAL)
    Q_PROPERTY(QDateTime reminderTime READ reminderTime WRITE setReminderTime NOTIFY changed FINAL)

public:
    /// Takes ownership of the backing store; tests pass one over a temporary file.
    explicit AppSettings(std::unique_ptr<QSettings> store, QObject* parent = nullptr);
    ~AppSettings() override;

    /// The app's instance, over the platform's user settings; created on first use.
    static AppSettings& shared();

    /// From now on a change reaches the file `delayMs` after the last of a burst of changes rather
    /// than at once: a dragged volume slider otherwise locked, rewrote and synced the file on the
    /// main thread at every step. Reads see a change at once either way.
    void deferWrites(int delayMs);
    /// Writes the changes still held back (before the app quits).
    void flush();

    // The second argument is both the getter and the stored key, so it must be spelled the same in
    // the definition. Values are not range-checked in either direction; callers get back whatever
    // number was stored.
    DV_SETTING(QString, recordingMode, setRecordingMode)
    DV_SETTING(int, samplesCount, setSamplesCount)
    DV_SETTING(int, sensitivityLevel, setSensitivityLevel)
    DV_SETTING(int, storageLimitMB, setStorageLimitMB)
    DV_SETTING(bool, reminderEnabled, setReminderEnabled)
    DV_SETTING(int, reminderHour, setReminderHour)
    DV_SETTING(int, reminderMinute, setReminderMinute)
    DV_SETTING(bool, healthKitEnabled, setHealthKitEnabled)
    DV_SETTING(QString, appTheme, setAppTheme)
    DV_SETTING(bool, hasCompletedOnboarding, setHasCompletedOnboarding)
    DV_SETTING(int, sleepDelay, setSleepDelay)
    DV_SETTING(bool, alarmEnabled, setAlarmEnabled)
    DV_SETTING(int, alarmHour, setAlarmHour)
    DV_SETTING(int, alarmMinute, setAlarmMinute)
    DV_SETTING(QString, alarmSoundName, setAlarmSoundName)
    DV_SETTING(QString, selectedSoundscape, setSelectedSoundscape)
    DV_SETTING(double, userWeight, setUserWeight)
    DV_SETTING(double, userHeight, setUserHeight)
    DV_SETTING(int, screenDimDelay, setScreenDimDelay)
    DV_SETTING(bool, disclaimerEnabled, setDisclaimerEnabled)
    DV_SETTING(double, alarmVolume, setAlarmVolume)
    DV_SETTING(bool, alarmGradualIncrease, setAlarmGradualIncrease)
    DV_SETTING(double, soundscapeVolume, setSoundscapeVolume)
    DV_SETTING(QString, colorSkin, setColorSkin)
    DV_SETTING(QString, appLanguage, setAppLanguage)

    /// kg ÷ (m)²; absent unless both weight and height are positive.
    std::optional<double> bmi() const;
    // Text in the current appLanguage, chosen anew on each call; a "not set" text when bmi() is
    // absent.
    QString bmiCategory() const;
    // Today's date with the stored hour and minute, or the current moment if those form no valid
    // time.
    QDateTime reminderTime() const;
    // Keeps only the local hour and minute; the date and seconds are dropped. Emits the change
    // signals twice, once for each part.
    void setReminderTime(const QDateTime& time);

signals:
    // Emitted last in every write, after the more specific signals and even if the value did not
    // differ.
    void changed();
    // Emitted first; key is the getter's name, such as "alarmHour". setReminderTime() reports
    // "reminderHour" and "reminderMinute", as there is no key for the pair.
    void valueChanged(const QString& key);
    /// `appLanguage` changed: every text shown must be produced again.
    void languageChanged();

private:
    QVariant bmiVariant() const;
    int readInt(const char* key, int fallback) const;
    double readDouble(const char* key, double fallback) const;
    bool readBool(const char* key, bool fallback) const;
    QString readString(const char* key, const QString& fallback) const;
    void write(const char* key, const QVariant& value);
    /// The held-back change of the key, else the stored value.
    QVariant value(const char* key) const;

    std::unique_ptr<QSettings> store_;
    QHash<QString, QVariant> pending_;
    QTimer* flushTimer_ = nullptr; ///< set once writes are deferred
};

#undef DV_SETTING
