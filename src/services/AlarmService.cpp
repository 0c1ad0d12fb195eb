/*
 * Arms, rings and silences a single wake-up alarm, driven by three timers: one rings, one starts
 * the preparation, one raises the volume. Arming first cancels whatever was there, then starts the
 * ring timer and hands the sound to a worker, whose result waits in a future. When the ring timer
 * fires, the future's player moves into the service, and that player's state is what counts as
 * ringing. The preparation borrows the player factory by reference, so each path that gives it up
 * waits for it first. The reminder functions are static and touch nothing but a notification
 * center.
 */
#include "services/AlarmService.h"
#include "dsp/AlarmToneSynth.h"
#include "models/AppSettings.h"
#include "platform/ConsoleLine.h"
#include "platform/NotificationCenter.h"
#include "platform/WorkerFuture.h"
#include <QPointer>
#include <algorithm>

namespace {
// Requests are added and removed by these identifiers, so cancelling the alarm leaves the reminder
// pending and the other way round.
const QString kAlarmIdentifier = QStringLiteral("sleep_alarm");
const QString kReminderIdentifier = QStringLiteral("sleep_reminder");

// The displayed name doubles as the resource's base name: number 3 gives the id "alarm3" and looks
// for a file called "Будильник 3". Renaming an entry therefore also changes which file is found.
AlarmSound catalogueEntry(int number) {
    const QString name = QStringLiteral("Будильник %1").arg(number);
    return {QStringLiteral("alarm%1").arg(number), name, QStringLiteral("alarm.fill"), name};
}
} // namespace

const QList<AlarmSound>& AlarmSound::all() {
    // Built once on first use, which C++ makes thread-safe; that matters because a worker reads
    // the catalogue through findAlarmSound().
    static const QList<AlarmSound> catalogue{catalogueEntry(1), catalogueEntry(2),
                                             catalogueEntry(3), catalogueEntry(4),
                                             catalogueEntry(5)};
    return catalogue;
}

AlarmService::AlarmService(AppSettings& settings, Scheduler& scheduler,
                           AudioPlayerFactory& players, NotificationCenter& notifications,
                           SoundAssets assets, QObject* parent)
    : QObject(parent), settings_(settings), scheduler_(scheduler), players_(players),
      notifications_(notifications), assets_(std::move(assets)) {}

AlarmService::~AlarmService() {
    // Timers go first so that none can start another preparation; dropRinging() then waits for the
    // worker while the player factory is still needed.
    cancelTimer(alarmTimer_);
    cancelTimer(prepareTimer_);
    cancelTimer(fadeInTimer_);
    dropRinging();
    if (audioPlayer_)
        audioPlayer_->stop();
}

AlarmService& AlarmService::shared() {
    // Created on first use and not deleted, so it is there until the process ends.
    static auto* instance =
        new AlarmService(AppSettings::shared(), Scheduler::system(), AudioPlayerFactory::system(),
                         NotificationCenter::shared(), SoundAssets::system());
    return *instance;
}

NotificationCenter& AlarmService::defaultCenter() { return NotificationCenter::shared(); }

void AlarmService::scheduleAlarm(const QDateTime& at, const QString& soundID) {
    // Has to come before setAlarmTime(), since cancelling clears the alarm time and the active
    // flag.
    cancelAlarm();
    setAlarmTime(at);
    const QTime time = at.toLocalTime().time();
    const QDateTime now = scheduler_.now();
    const QDateTime target = nextCalendarOccurrence(time.hour(), time.minute(), now);
    QPointer<AlarmService> self(this);
    // Milliseconds keep the fraction of a second. Armed at 23:00 for 07:30, the delay is 30,600 s
    // and the preparation starts after 30,540 s.
    const double delay = double(now.msecsTo(target)) / 1000.0;
    alarmTimer_ = scheduler_.schedule(delay, [self, soundID] {
        if (self)
            self->triggerAlarm(soundID);
    });
    // With a minute or less to go, the preparation's own delay would be zero or negative, so it
    // starts at once.
    if (delay <= kPrepareAheadSeconds)
        prepareRinging(soundID);
    else
        prepareTimer_ = scheduler_.schedule(delay - kPrepareAheadSeconds, [self, soundID] {
            if (self) {
                // The one-shot has fired; clearing its id keeps a later cancelTimer() from
                // cancelling a spent timer.
                self->prepareTimer_ = 0;
                self->prepareRinging(soundID);
            }
        });
    scheduleNotification(target);
    setAlarmActive(true);
}

void AlarmService::scheduleAlarm(int hour, int minute, const QString& soundID) {
    scheduleAlarm(QDateTime(scheduler_.now().toLocalTime().date(), QTime(hour, minute)), soundID);
}

void AlarmService::cancelAlarm() {
    cancelTimer(alarmTimer_);
    cancelTimer(prepareTimer_);
    cancelTimer(fadeInTimer_);
    dropRinging();
    // Ringing is read off the player, so it must be noted before the player is stopped and
    // released. The signal follows at the end, when listeners already see the final state.
    const bool wasRinging = isRinging();
    if (audioPlayer_) {
        audioPlayer_->stop();
        audioPlayer_.reset();
    }
    setAlarmActive(false);
    setAlarmTime(QDateTime());
    notifications_.removePendingNotificationRequests({kAlarmIdentifier});
    if (wasRinging)
        emit isRingingChanged();
}

bool AlarmService::isRinging() const { return audioPlayer_ && audioPlayer_->isPlaying(); }

// Made on a worker; a started preparation is waited for before another replaces it.
void AlarmService::prepareRinging(const QString& soundID) {
    dropRinging();
    // The worker gets its own assets and no pointer to the service; makeRinging() is static for
    // the same reason.
    SoundAssets assets = assets_.forWorker();
    ringing_ = startOnWorker([soundID, assets = std::move(assets), &players = players_] {
        return makeRinging(soundID, assets, players);
    });
}

void AlarmService::dropRinging() {
    // wait() needs a valid future, and this one is empty before the first preparation and after
    // get(). The wait must be explicit because destroying a packaged_task's future does not block.
    if (ringing_.valid())
        ringing_.wait();
    ringing_ = {};
}

AlarmService::Ringing AlarmService::makeRinging(const QString& soundID, const SoundAssets& assets,
                                                AudioPlayerFactory& players) {
    // A resource file wins over a synthesised tone. The caller can tell three results apart: no
    // path, a path with an error but no player, or both path and player.
    Ringing ringing;
    ringing.path = findAlarmSound(soundID, assets);
    if (!ringing.path)
        ringing.path = generateAlarmTone(soundID, assets);
    if (ringing.path)
        ringing.player = players.create(*ringing.path, &ringing.error);
    return ringing;
}

// Normally the sound was made a minute ago; only an alarm the clock reached before its
// preparation (both timers due at once after a suspend) makes it here.
void AlarmService::triggerAlarm(const QString& soundID) {
    alarmTimer_ = 0; // the one-shot is spent
    setAlarmActive(false);
    // If both timers are due together, the preparation must not start once the alarm has rung.
    cancelTimer(prepareTimer_);
    // get() waits if the worker is still busy and leaves the future empty, so a later
    // dropRinging() has nothing to wait for.
    Ringing ringing = ringing_.valid() ? ringing_.get() : makeRinging(soundID, assets_, players_);
    // Volume and gradual rise are read now, so changes made after arming still count.
    if (ringing.player)
        startRinging(std::move(ringing.player), settings_.alarmVolume(),
                     settings_.alarmGradualIncrease());
    else if (ringing.path)
        writeConsoleLine(QStringLiteral("Error playing alarm: ") + ringing.error);
    emit alarmTriggered();
}

void AlarmService::startRinging(std::unique_ptr<AudioPlayer> player, double volume, bool gradual) {
    player->setNumberOfLoops(kRingLoops);
    // The volume is set before play() so a gradual rise never starts with a burst at full level.
    player->setVolume(gradual ? 0.0f : float(volume));
    // Until play() succeeds the player belongs to this function; on failure it is destroyed here
    // and the ringing state does not change.
    if (!player->play()) {
        writeConsoleLine(QStringLiteral("Error playing alarm: ") + player->errorString());
        return;
    }
    // Stored before the fade starts, because each fade step sets the volume through this member.
    audioPlayer_ = std::move(player);
    if (gradual)
        fadeInAlarm(kFadeInSeconds, volume);
    emit isRingingChanged();
}

void AlarmService::fadeInAlarm(double duration, double targetVolume) {
    QPointer<AlarmService> self(this);
    // Shared, so that copies of the callback advance the same counter.
    auto step = std::make_shared<int>(0);
    fadeInTimer_ = scheduler_.schedule(
        duration / kFadeInSteps,
        [self, step, targetVolume] {
            if (!self)
                return;
            // A step comes every 15 / 60 = 0.25 s. For a target of 0.8, step 1 sets about 0.013,
            // step 30 sets 0.4 and step 60 reaches 0.8.
            const int n = ++*step;
            if (self->audioPlayer_)
                self->audioPlayer_->setVolume(
                    float(std::min(n * targetVolume / kFadeInSteps, targetVolume)));
            // The timer repeats, so the last step has to cancel it.
            if (n >= kFadeInSteps)
                self->cancelTimer(self->fadeInTimer_);
        },
        true);
}

void AlarmService::scheduleNotification(const QDateTime& target) {
    notifications_.add({kAlarmIdentifier, QStringLiteral("Пора просыпаться"),
                        QStringLiteral("Доброе утро! Ваша сессия сна завершена."),
                        target.time().hour(), target.time().minute(), false});
}

std::optional<QString> AlarmService::alarmSoundURL(const QString& soundID) const {
    return findAlarmSound(soundID, assets_);
}

std::optional<QString> AlarmService::findAlarmSound(const QString& soundID, const SoundAssets& assets) {
    const QList<AlarmSound>& catalogue = AlarmSound::all();
    const auto entry = std::find_if(catalogue.begin(), catalogue.end(),
                                    [&](const AlarmSound& s) { return s.id == soundID; });
    // "alarm2" is looked up as "Будильник 2"; an id outside the catalogue is looked up unchanged.
    return assets.findResource(entry != catalogue.end() ? entry->fileName : soundID);
}

std::optional<QString> AlarmService::generateAlarmTone(const QString& soundID) const {
    return generateAlarmTone(soundID, assets_);
}

std::optional<QString> AlarmService::generateAlarmTone(const QString& soundID, const SoundAssets& assets) {
    // The name depends on the id alone, so making the same tone again writes to the same path.
    const std::optional<QString> path =
        assets.temporaryFile(QStringLiteral("alarm_") + soundID + QStringLiteral(".caf"));
    // Checked before the synthesis, which would be wasted work without a path or a writer.
    if (!path || !assets.writeFile)
        return std::nullopt;
    const std::vector<float> samples = synthesizeAlarmTone(soundID.toStdString(), assets.random);
    if (!assets.writeFile(*path, samples, nullptr))
        return std::nullopt;
    return path;
}

void AlarmService::scheduleReminder(int hour, int minute, NotificationCenter& center) {
    center.add({kReminderIdentifier, QStringLiteral("Мониторинг сна"),
                QStringLiteral("Не забудьте запустить запись перед сном"), hour, minute, true});
}

void AlarmService::cancelReminder(NotificationCenter& center) {
    center.removePendingNotificationRequests({kReminderIdentifier});
}

bool AlarmService::requestNotificationPermission(NotificationCenter& center) {
    QString error;
    const bool granted = center.requestAuthorization(&error);
    // The error is reported whatever the answer was; the return value carries the answer alone.
    if (!error.isEmpty())
        writeConsoleLine(QStringLiteral("Notification permission error: ") + error);
    return granted;
}

void AlarmService::setAlarmActive(bool active) {
    if (isAlarmActive_ == active)
        return;
    isAlarmActive_ = active;
    emit isAlarmActiveChanged();
}

void AlarmService::setAlarmTime(const QDateTime& time) {
    // Validity is compared as well, so a change between "no alarm time" and a real one is
    // signalled.
    if (alarmTime_ == time && alarmTime_.isValid() == time.isValid())
        return;
    alarmTime_ = time;
    emit alarmTimeChanged();
}

// Takes the id by reference and zeroes it; 0 means no timer, so cancelling twice does no harm.
void AlarmService::cancelTimer(Scheduler::TimerId& id) {
    if (id != 0)
        scheduler_.cancel(id);
    id = 0;
}
