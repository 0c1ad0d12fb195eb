#pragma once
// The wake-up alarm and the bedtime reminder. An armed alarm is both an in-app one-shot timer that
// plays the chosen sound (a resource file, else a synthesised tone) with an optional 15-second
// volume rise, and a "sleep_alarm" local notification for when the app is not running. The sound's
// file and player are made on a worker a minute before the alarm rings: synthesising and decoding
// it took up to 20 ms, a held frame on the main thread.
#include "platform/AudioPlayer.h"
#include "platform/Scheduler.h"
#include "services/SoundAssets.h"
#include <QDateTime>
#include <QList>
#include <QObject>
#include <future>
#include <memory>
#include <optional>

class AppSettings;
class NotificationCenter;

/// An entry of the alarm-sound catalogue.
struct AlarmSound {
    QString id;
    QString name; ///< the same in both languages
    QString iconName;
    QString fileName; ///< base name of an optional resource file
    bool operator==(const AlarmSound&) const = default;

    /// "alarm1" … "alarm5", in that order.
    static const QList<AlarmSound>& all();
};

class AlarmService : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AlarmService)
    Q_PROPERTY(bool isAlarmActive READ isAlarmActive NOTIFY isAlarmActiveChanged FINAL)
    Q_PROPERTY(QDateTime alarmTime READ alarmTime NOTIFY alarmTimeChanged FINAL)
    Q_PROPERTY(bool isRinging READ isRinging NOTIFY isRingingChanged FINAL)

public:
    AlarmService(AppSettings& settings, Scheduler& scheduler, AudioPlayerFactory& players,
                 NotificationCenter& notifications, SoundAssets assets, QObject* parent = nullptr);
    ~AlarmService() override;

    static AlarmService& shared();

    /// Arms the alarm for the next moment after now at the hour and minute of `at` (its date
    /// plays no role), replacing any armed or ringing alarm.
    Q_INVOKABLE void scheduleAlarm(const QDateTime& at, const QString& soundID);
    /// The same for an hour and minute of today's date.
    Q_INVOKABLE void scheduleAlarm(int hour, int minute, const QString& soundID);
    /// Disarms the timer, silences a ringing alarm and removes the pending "sleep_alarm" request.
    Q_INVOKABLE void cancelAlarm();

    bool isAlarmActive() const { return isAlarmActive_; }
    /// The time passed to the last scheduleAlarm; invalid when none.
    QDateTime alarmTime() const { return alarmTime_; }
    bool isRinging() const;

    /// The daily "sleep_reminder" notification at exactly hour:minute, replacing a pending one.
    static void scheduleReminder(int hour, int minute,
                                 NotificationCenter& center = defaultCenter());
    /// Removes the pending "sleep_reminder" request (the reminder switch turned off).
    static void cancelReminder(NotificationCenter& center = defaultCenter());
    /// Asks for notification permission; an error is written to the standard output.
    static bool requestNotificationPermission(NotificationCenter& center = defaultCenter());

    /// The alarm resource file for a sound id (catalogue base name, else the id itself).
    std::optional<QString> alarmSoundURL(const QString& soundID) const;
    /// Synthesises the tone into temporary/"alarm_" + id + ".caf"; none when it cannot be written.
    std::optional<QString> generateAlarmTone(const QString& soundID) const;

    static constexpr int kRingLoops = 10;
    static constexpr int kFadeInSteps = 60;
    static constexpr double kFadeInSeconds = 15.0;
    /// How long before the alarm its sound is made ready.
    static constexpr double kPrepareAheadSeconds = 60.0;

signals:
    void isAlarmActiveChanged();
    void alarmTimeChanged();
    void isRingingChanged();
    /// The alarm fired (whether or not a sound could play).
    void alarmTriggered();

private:
    /// The alarm's sound made ready: its file (none when it could not be made) and its player
    /// (null with `error` when the file could not be opened).
    struct Ringing {
        std::optional<QString> path;
        std::unique_ptr<AudioPlayer> player;
        QString error;
    };
    static std::optional<QString> findAlarmSound(const QString& soundID, const SoundAssets& assets);
    static std::optional<QString> generateAlarmTone(const QString& soundID, const SoundAssets& assets);
    /// Any thread.
    static Ringing makeRinging(const QString& soundID, const SoundAssets& assets,
                               AudioPlayerFactory& players);

    static NotificationCenter& defaultCenter();
    void prepareRinging(const QString& soundID);
    /// Waits for a preparation still running (it holds the player factory), then forgets it.
    void dropRinging();
    void triggerAlarm(const QString& soundID);
    void startRinging(std::unique_ptr<AudioPlayer> player, double volume, bool gradual);
    void fadeInAlarm(double duration, double targetVolume);
    void scheduleNotification(const QDateTime& target);
    void setAlarmActive(bool active);
    void setAlarmTime(const QDateTime& time);
    void cancelTimer(Scheduler::TimerId& id);

    AppSettings& settings_;
    Scheduler& scheduler_;
    AudioPlayerFactory& players_;
    NotificationCenter& notifications_;
    SoundAssets assets_;
    bool isAlarmActive_ = false;
    QDateTime alarmTime_;
    Scheduler::TimerId alarmTimer_ = 0;
    Scheduler::TimerId prepareTimer_ = 0;
    std::future<Ringing> ringing_;
    Scheduler::TimerId fadeInTimer_ = 0;
    std::unique_ptr<AudioPlayer> audioPlayer_;
};
