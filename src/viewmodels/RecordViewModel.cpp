/*
 * Runs a night from the chosen options to the saved result. A start creates the session and leads,
 * directly or through a countdown, into capture; segments go to the analyzer, and the verdicts
 * that come back decide what audio is kept. Files are written asynchronously: a ticket in
 * pendingClips_ ties an outcome to its night, even after the stop. Records collect in memory until
 * auto-save, stop or quit links, scores and saves them. setup() has to come before the first
 * night, because without a store a stop ends in idle and saves nothing.
 */
#include "viewmodels/RecordViewModel.h"
#include "models/AppPaths.h"
#include "services/DecimalFormat.h"
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cmath>

namespace {
constexpr double kFadeOutSeconds = 3.0;
// Half a second longer than the fade, so capture opens after the sound has died away and does not
// record its tail.
constexpr double kStartAfterFadeSeconds = 3.5;
// The last stretch of the countdown, over which the sound's volume falls in proportion to the time
// left.
constexpr double kCountdownFadeSeconds = 30.0;
constexpr double kWakeSeconds = 5.0;
constexpr double kWakeBrightness = 0.3;
constexpr float kBreathingRate = 15;
} // namespace

RecordViewModel::RecordViewModel(Collaborators collaborators, QObject* parent)
    : QObject(parent), c_(collaborators) {
    const QTime seven(7, 0);
    alarmTime_ = QDateTime(c_.scheduler->now().date(), seven);
    // Gives restoreScreen a value to return to when a night is stopped in its countdown, before
    // scheduleScreenDim has taken a reading.
    originalBrightness_ = c_.screen->brightness();
    // Connected for the object's whole life and not in setup(), so that the outcome of a late
    // write is handled whatever night is current by then.
    connect(c_.capture, &NightCapture::clipWritten, this, &RecordViewModel::clipWritten);
    connect(c_.capture, &NightCapture::inputFailed, this, &RecordViewModel::captureFailed);
}

RecordViewModel::~RecordViewModel() {
    // The callbacks check for a destroyed view model themselves, but the repeating ones would go
    // on firing in the scheduler if they were not cancelled.
    for (Scheduler::TimerId* id : {&countdownTimer_, &screenDimTimer_, &delayedStartTimer_, &autoSaveTimer_})
        cancelTimer(*id);
}

// Zeroes the caller's id, because 0 stands for "no timer": cancelling twice, or cancelling a timer
// that was never set, does nothing. The one-shot callbacks zero their own id when they fire, so a
// spent id is not cancelled later.
void RecordViewModel::cancelTimer(Scheduler::TimerId& id) {
    if (id != 0)
        c_.scheduler->cancel(id);
    id = 0;
}

void RecordViewModel::setup(ModelContext* modelContext) {
    modelContext_ = modelContext;
    applySensitivity();
    // A repeated setup() first drops the earlier connections; otherwise each change of time, level
    // or waveform would be handled and announced twice.
    for (const auto& connection : setupConnections_)
        disconnect(connection);
    setupConnections_ = {
        connect(c_.capture, &NightCapture::elapsedTimeChanged, this,
                [this](double seconds) {
                    elapsedTime_ = seconds;
                    emit elapsedTimeChanged();
                }),
        connect(c_.capture, &NightCapture::currentLevelChanged, this,
                [this](float level) {
                    currentLevel_ = level;
                    emit currentLevelChanged();
                }),
        connect(c_.capture, &NightCapture::waveformSamplesChanged, this,
                [this](const QList<float>& samples) {
                    waveform_ = samples;
                    emit waveformSamplesChanged();
                }),
    };
}

// A stored value that matches no level falls back to medium. beginRecording calls this again, so a
// setting changed since setup() counts for the night about to start.
void RecordViewModel::applySensitivity() {
    c_.analyzer->setSensitivity(
        enumFromRaw<SensitivityLevel>(c_.settings->sensitivityLevel()).value_or(SensitivityLevel::medium));
}

RecordingMode RecordViewModel::currentRecordingMode() const {
    // Read from the settings at each call, so a change in mid-night decides what is kept from the
    // next verdict on. Unknown values count as snoreEpisodes.
    return enumFromRaw<RecordingMode>(c_.settings->recordingMode()).value_or(RecordingMode::snoreEpisodes);
}

// MARK: state and selections

QString RecordViewModel::sessionStateName() const {
    switch (state_.kind) {
    case SessionState::Kind::idle: return QStringLiteral("idle");
    case SessionState::Kind::countdown: return QStringLiteral("countdown");
    case SessionState::Kind::recording: return QStringLiteral("recording");
    case SessionState::Kind::paused: return QStringLiteral("paused");
    case SessionState::Kind::finished: return QStringLiteral("finished");
    }
    return {};
}

void RecordViewModel::setState(SessionState state) {
    if (state_ == state)
        return;
    state_ = state;
    emit sessionStateChanged();
}

void RecordViewModel::setCountdownRemaining(double seconds) {
    countdownRemaining_ = seconds;
    emit countdownRemainingChanged();
}

void RecordViewModel::setScreenDimmed(bool dimmed) {
    if (isScreenDimmed_ == dimmed)
        return;
    isScreenDimmed_ = dimmed;
    emit isScreenDimmedChanged();
}

// Fractions are cut off, so 90.7 seconds show as 01:30. Minutes do not roll over into hours: 3600
// seconds show as 60:00.
QString RecordViewModel::formattedCountdown() const {
    const long long total = static_cast<long long>(countdownRemaining_);
    return QString::asprintf("%02lld:%02lld", total / 60, total % 60);
}

// For example, 3725.9 seconds are cut to 3725, which gives 1 hour, 2 minutes and 5 seconds:
// 01:02:05.
QString RecordViewModel::formattedElapsedTime() const {
    const long long total = static_cast<long long>(elapsedTime_);
    return QString::asprintf("%02lld:%02lld:%02lld", total / 3600, (total % 3600) / 60, total % 60);
}

void RecordViewModel::setSelectedFactorIDs(const QStringList& ids) {
    selectedFactorIDs_ = QSet<QString>(ids.begin(), ids.end());
    emit selectionChanged();
}

void RecordViewModel::setSelectedRemedyIDs(const QStringList& ids) {
    selectedRemedyIDs_ = QSet<QString>(ids.begin(), ids.end());
    emit selectionChanged();
}

void RecordViewModel::setSelectedSoundscape(const QString& id) {
    selectedSoundscape_ = id;
    c_.sleepSound->prepare(id);
    emit selectionChanged();
}

void RecordViewModel::setSleepDelay(SleepDelay delay) {
    sleepDelay_ = delay;
    emit selectionChanged();
}

void RecordViewModel::setSleepDelayMinutes(int minutes) {
    // A number that matches no delay becomes none, and startSession then records without a
    // countdown.
    setSleepDelay(enumFromRaw<SleepDelay>(minutes).value_or(SleepDelay::none));
}

void RecordViewModel::setAlarmEnabled(bool enabled) {
    alarmEnabled_ = enabled;
    emit selectionChanged();
}

void RecordViewModel::setAlarmTime(const QDateTime& time) {
    alarmTime_ = time;
    emit selectionChanged();
}

// MARK: starting a night

void RecordViewModel::startSession() {
    SleepSessionFields fields;
    fields.startDate = c_.scheduler->now();
    fields.factorIDs = selectedFactorIDs_.values();
    fields.remedyIDs = selectedRemedyIDs_.values();
    fields.recordingMode = c_.settings->recordingMode();
    currentSession_ = SleepSession::create(fields);
    setStartError({});
    // Only the lists of the night in progress are emptied. Clips of the previous night that are
    // still being written hold their own reference to it in pendingClips_ and are not affected.
    segments_.clear();
    audioSamples_.clear();
    clearStorageProblem();
    cancelTimer(delayedStartTimer_);

    if (sleepDelay_ != SleepDelay::none) {
        if (!selectedSoundscape_.isEmpty())
            c_.sleepSound->play(selectedSoundscape_);
        // The enum's raw value is in minutes, the countdown in seconds: 10 becomes 600.
        setCountdownRemaining(rawValue(sleepDelay_) * 60.0);
        setState(SessionState::countdown(countdownRemaining_));
        startCountdown();
    } else {
        beginRecording();
    }
    if (alarmEnabled_)
        c_.alarm->scheduleAlarm(alarmTime_, c_.settings->alarmSoundName());
}

void RecordViewModel::startCountdown() {
    cancelTimer(countdownTimer_);
    // The scheduler may fire after this object is gone. The QPointer is null by then, so the
    // callback returns without touching freed memory; the other timer callbacks use the same
    // guard.
    QPointer<RecordViewModel> self(this);
    countdownTimer_ = c_.scheduler->schedule(1.0, [self] {
        if (self)
            self->countdownTick();
    }, true);
}

void RecordViewModel::countdownTick() {
    setCountdownRemaining(countdownRemaining_ - 1);
    // The state stays at countdown when the time is up. transitionToRecording depends on that: its
    // delayed start goes ahead only for a night that is still in the countdown.
    if (countdownRemaining_ <= 0) {
        cancelTimer(countdownTimer_);
        transitionToRecording();
        return;
    }
    // Scaled from the volume the user set, not from the last faded one, which keeps the fall
    // linear: with 0.8 set and 15 seconds left the player gets 0.8 × 15 / 30 = 0.4.
    if (countdownRemaining_ <= kCountdownFadeSeconds && c_.sleepSound->isPlaying())
        c_.sleepSound->setPlayerVolume(
            float(c_.sleepSound->volume() * (countdownRemaining_ / kCountdownFadeSeconds)));
    setState(SessionState::countdown(countdownRemaining_));
}

void RecordViewModel::skipToRecording() {
    // Cancelled first, so that no further tick can start a second transition.
    cancelTimer(countdownTimer_);
    setCountdownRemaining(0);
    transitionToRecording();
}

// The delayed start belongs to the night that was waiting for it: a stop, reset or new night in
// the meantime cancels it, so capture never starts for a night that is over.
void RecordViewModel::transitionToRecording() {
    if (!c_.sleepSound->isPlaying()) {
        beginRecording();
        return;
    }
    c_.sleepSound->fadeOut(kFadeOutSeconds);
    cancelTimer(delayedStartTimer_);
    QPointer<RecordViewModel> self(this);
    // Held weakly, so the waiting timer does not keep a night alive that a reset has already let
    // go.
    std::weak_ptr<SleepSession> night = currentSession_;
    delayedStartTimer_ = c_.scheduler->schedule(kStartAfterFadeSeconds, [self, night] {
        if (!self)
            return;
        self->delayedStartTimer_ = 0;
        const auto waiting = night.lock();
        if (waiting && waiting == self->currentSession_ &&
            self->state_.kind == SessionState::Kind::countdown)
            self->beginRecording();
    });
}

void RecordViewModel::beginRecording() {
    if (!currentSession_)
        return;
    // The time stamps start over with the night. A leftover of 20000 would stamp its first
    // 5-second segment 20005, since handleCapturedSegment never goes back behind the last
    // hand-over.
    lastHandOver_ = 0;
    applySensitivity();
    QPointer<RecordViewModel> self(this);
    // The callback carries its own night, so a late segment can be told from one of the current
    // night. The strong reference also keeps the session's address from being reused by a newer
    // one while the two pointers may still be compared.
    const SessionPtr night = currentSession_;
    auto onSegment = [self, night](float, std::vector<float> samples, double rate) {
        if (self)
            self->handleCapturedSegment(night, std::move(samples), rate);
    };
    const auto error = c_.capture->startRecording(currentSession_->id(), currentRecordingMode(),
                                                  std::move(onSegment));
    // The recording state, the dimming and the auto-save wait until capture has really started, so
    // a failure has only to report itself and go back to idle.
    if (error) {
        c_.logger->error(QStringLiteral("Error starting recording: ") + *error);
        setStartError(*error);
        setState(SessionState::idle());
        return;
    }
    setState(SessionState::recording());
    scheduleScreenDim();
    cancelTimer(autoSaveTimer_);
    // Repeats through the night, so that a crash costs roughly what came in since the last
    // successful save.
    autoSaveTimer_ = c_.scheduler->schedule(kAutoSaveSeconds, [self] {
        if (self)
            self->autoSaveSession();
    }, true);
    c_.logger->info(QStringLiteral("Session started: ") + currentSession_->idString() +
                    QStringLiteral(", mode: ") + c_.settings->recordingMode());
}

// A capture that fails mid-night ends the night as an input that runs out does: it is stopped and
// saved with what was recorded, instead of "recording" on without sound until morning.
void RecordViewModel::captureFailed(const QString& message) {
    c_.logger->error(QStringLiteral("Error while recording: ") + message);
    // A failure reported after the stop finds no capturing night and is only logged.
    if (isCapturing(currentSession_))
        stopSession();
}

// Paused counts as capturing: segments handed over before the pause may still be with the
// analyzer, and the night can still be auto-saved. Comparing the pointers turns away callbacks of
// earlier nights, and a null night never passes.
bool RecordViewModel::isCapturing(const SessionPtr& night) const {
    const bool capturing = state_.kind == SessionState::Kind::recording ||
                           state_.kind == SessionState::Kind::paused;
    return capturing && night && night == currentSession_;
}

// Segments still in flight when their night stopped, or from an earlier night, are dropped. The
// segment keeps the recording time at which it was handed over, but never less than its
// predecessor's plus its own length: segments held up by a busy window arrive together, before
// the clock has moved on, and would otherwise share one time (and, in clip modes, one file).
void RecordViewModel::handleCapturedSegment(const SessionPtr& night, std::vector<float> samples,
                                            double rate) {
    if (!isCapturing(night))
        return;
    // Without a usable rate the length counts as 0, which avoids dividing by zero.
    const double length = rate > 0 ? double(samples.size()) / rate : 0;
    // Example: the last hand-over was at 95, the clock reads 100 and two 5-second segments arrive
    // together. The first gets max(100, 95 + 5) = 100, the second max(100, 100 + 5) = 105.
    lastHandOver_ = std::max(elapsedTime_, lastHandOver_ + length);
    QPointer<RecordViewModel> self(this);
    c_.analyzer->classifySegment({std::move(samples), rate, lastHandOver_},
                                 [self, night](const SegmentClassification& verdict, CapturedSegment segment) {
                                     // Asked again, because the night can end while the segment is
                                     // being classified.
                                     if (self && self->isCapturing(night))
                                         self->processSegment(verdict, std::move(segment));
                                 });
}

// MARK: pause, resume, reset

void RecordViewModel::pauseSession() {
    if (state_.kind != SessionState::Kind::recording)
        return;
    c_.capture->pauseRecording();
    setState(SessionState::paused());
    restoreScreen();
    // restoreScreen has just allowed the device to sleep again. A paused night still needs it
    // awake, so this has to come after that call.
    c_.screen->setIdleTimerDisabled(true);
}

void RecordViewModel::resumeSession() {
    if (state_.kind != SessionState::Kind::paused)
        return;
    c_.capture->resumeRecording();
    setState(SessionState::recording());
    scheduleScreenDim();
}

QString RecordViewModel::currentSessionId() const {
    return currentSession_ ? currentSession_->idString() : QString();
}

void RecordViewModel::setStartError(const QString& error) {
    if (startError_ == error)
        return;
    startError_ = error;
    emit startErrorChanged();
}

void RecordViewModel::resetSession() {
    setStartError({});
    cancelTimer(delayedStartTimer_);
    cancelTimer(autoSaveTimer_);
    setState(SessionState::idle());
    // If files of this night are still being written, their entries in pendingClips_ keep the
    // session alive, and clipWritten saves it when the last one is in.
    currentSession_.reset();
    selectedFactorIDs_.clear();
    selectedRemedyIDs_.clear();
    selectedSoundscape_.clear();
    c_.sleepSound->prepare(QString());
    emit selectionChanged();
    if (showResults_) {
        showResults_ = false;
        emit showResultsChanged();
    }
    segments_.clear();
    audioSamples_.clear();
    if (episode_ != 0) // an episode the night never closed: its file is not kept as a record
        c_.capture->finishEpisode(episode_);
    // The episode closed above was never entered in pendingClips_, so clipWritten finds no entry
    // for its ticket and ignores the outcome.
    episode_ = 0;
    episodeSamples_ = 0;
    episodeCounter_ = 0;
    lastSnoreTime_ = 0;
    lastHandOver_ = 0;
    clearStorageProblem();
}

// MARK: screen dimming

void RecordViewModel::scheduleScreenDim() {
    cancelTimer(screenDimTimer_);
    // Read anew each time, so the brightness restored is the one last in use. This needs an
    // undimmed screen, which is how pauseSession leaves it for the resume: a reading of 0 would
    // make restoreScreen bring back a dark one.
    originalBrightness_ = c_.screen->brightness();
    QPointer<RecordViewModel> self(this);
    screenDimTimer_ = c_.scheduler->schedule(c_.settings->screenDimDelay(), [self] {
        if (!self)
            return;
        self->screenDimTimer_ = 0;
        self->c_.screen->setBrightness(0);
        self->setScreenDimmed(true);
    });
    c_.screen->setIdleTimerDisabled(true);
}

// Leaves originalBrightness_ alone, since the wake level is only temporary. A second call while
// the screen is awake replaces the pending timer, so the five seconds start over.
void RecordViewModel::wakeScreenTemporarily() {
    setScreenDimmed(false);
    c_.screen->setBrightness(kWakeBrightness);
    cancelTimer(screenDimTimer_);
    QPointer<RecordViewModel> self(this);
    screenDimTimer_ = c_.scheduler->schedule(kWakeSeconds, [self] {
        if (!self)
            return;
        self->screenDimTimer_ = 0;
        self->c_.screen->setBrightness(0);
        self->setScreenDimmed(true);
    });
}

void RecordViewModel::restoreScreen() {
    // The pending timer goes first; firing later, it would darken the screen that is being
    // restored here.
    cancelTimer(screenDimTimer_);
    setScreenDimmed(false);
    c_.screen->setBrightness(originalBrightness_);
    c_.screen->setIdleTimerDisabled(false);
}

// MARK: segments and episodes

void RecordViewModel::processSegment(const SegmentClassification& verdict, CapturedSegment segment) {
    // Copied now, because the segment itself is moved away further down.
    const double at = segment.elapsed;
    // Each verdict becomes a segment record, silence included, because the scores are computed
    // from these records. The recording mode below filters only the audio.
    segments_.push_back(std::make_shared<SleepSegment>(at, verdict.snoreLevel, verdict.breathLabel,
                                                       verdict.energydB));
    c_.logger->info(QStringLiteral("Segment #%1: %2, energy=%3dB, elapsed=%4s")
                        .arg(segments_.size())
                        .arg(rawValue(verdict.snoreLevel), printfText("%.1f", verdict.energydB),
                             printfText("%.0f", at)));

    const RecordingMode mode = currentRecordingMode();
    const bool snoring = isSnoring(verdict.snoreLevel);
    if (isEpisodeMode(mode)) {
        if (snoring) {
            addToEpisode(std::move(segment));
        } else {
            // Only a quiet stretch longer than the threshold ends an episode; shorter ones leave
            // it open. Their audio is not appended, so the episode's file holds the snoring
            // segments alone.
            if (episodeSamples_ > 0 && at - lastSnoreTime_ > kEpisodeGapThreshold)
                flushEpisode();
            // Noise is saved as a clip of its own and leaves an open episode open.
            if (mode == RecordingMode::snoreEpisodesAndSounds && verdict.snoreLevel == SnoreLevel::noise)
                saveClip(std::move(segment), verdict.snoreLevel);
        }
        return;
    }
    // Outside the episode modes there are two rules: snoreOnly keeps snoring, and any other mode
    // keeps whatever is not silence.
    const bool keep = mode == RecordingMode::snoreOnly ? snoring : verdict.snoreLevel != SnoreLevel::silence;
    if (keep)
        saveClip(std::move(segment), verdict.snoreLevel);
}

// The episode's audio goes to the writer segment by segment; only its length is kept here.
void RecordViewModel::addToEpisode(CapturedSegment segment) {
    const double at = segment.elapsed;
    // Tested here as well as on quiet segments: when no segment arrived during the gap, this snore
    // is the first to reveal it and has to open a new episode.
    if (episodeSamples_ > 0 && at - lastSnoreTime_ > kEpisodeGapThreshold)
        flushEpisode();
    // A count of 0 means that no episode is open. The first segment fixes the start time and the
    // sample rate by which the length is worked out.
    if (episodeSamples_ == 0) {
        episodeStartTime_ = at;
        episodeSampleRate_ = segment.sampleRate;
        episode_ = c_.capture->beginEpisode(segment.sampleRate, currentSession_->id(), episodeStartTime_);
    }
    // Counted before the samples are moved to the writer, after which the vector's size can no
    // longer be relied on.
    episodeSamples_ += segment.samples.size();
    c_.capture->appendToEpisode(episode_, std::move(segment.samples));
    lastSnoreTime_ = at;
    // Continuous snoring is written in pieces of at most this length.
    if (double(episodeSamples_) >= kMaxEpisodeSeconds * episodeSampleRate_)
        flushEpisode();
}

void RecordViewModel::saveClip(CapturedSegment segment, SnoreLevel level) {
    if (!currentSession_)
        return;
    // Worked out before the samples are moved: 220500 samples at 44100 Hz make 5 seconds.
    const float duration = float(segment.samples.size()) / float(segment.sampleRate);
    // The 0 at the end marks a single clip; episodes are numbered from 1, and clipWritten tells
    // the two apart by that.
    expectClip(c_.capture->writeClip(std::move(segment.samples), segment.sampleRate, currentSession_->id(),
                                     segment.elapsed),
               segment.elapsed, duration, level, 0);
}

// Does nothing when no episode is open, so callers need not check first.
void RecordViewModel::flushEpisode() {
    if (episodeSamples_ == 0 || !currentSession_)
        return;
    ++episodeCounter_;
    c_.capture->finishEpisode(episode_);
    // The length comes from the samples handed over, not from the clock: 1323000 samples at 44100
    // Hz make 30 seconds, however long the quiet gaps between them were.
    expectClip(episode_, episodeStartTime_, float(episodeSamples_) / float(episodeSampleRate_),
               SnoreLevel::loud, episodeCounter_);
    // Cleared only after expectClip has used the ticket and the count; the zero count makes the
    // next snore begin a new episode.
    episode_ = 0;
    episodeSamples_ = 0;
}

void RecordViewModel::expectClip(NightCapture::ClipTicket ticket, double timestamp, float duration,
                                 SnoreLevel level, int episodeNumber) {
    const bool wasWriting = isWritingAudio();
    // The entry holds a strong reference to the night, so a file finished after a reset or a new
    // start still finds its session. Outcomes arrive later on this same thread, so the entry
    // exists before its outcome can come in.
    pendingClips_[ticket] = {currentSession_, timestamp, duration, level, episodeNumber};
    if (!wasWriting)
        emit isWritingAudioChanged();
}

bool RecordViewModel::isWritingAudioFor(const SessionPtr& night) const {
    return std::any_of(pendingClips_.begin(), pendingClips_.end(),
                       [&](const auto& entry) { return entry.second.night == night; });
}

// A clip record exists only once its file is complete. A night still recording collects it for
// its next save; a stopped night takes it at once and is saved again when its last file is in.
void RecordViewModel::clipWritten(quint64 ticket, const QString& path, const QString& error) {
    const auto found = pendingClips_.find(ticket);
    if (found == pendingClips_.end())
        return;
    // Copied, because the erase destroys the entry. Erasing before the checks below makes
    // isWritingAudioFor count only the files still outstanding.
    const PendingClip clip = found->second;
    pendingClips_.erase(found);
    const bool current = clip.night == currentSession_;
    if (path.isEmpty()) {
        if (current)
            reportStorageProblem(error, true);
    } else {
        auto sample = std::make_shared<AudioSample>(clip.timestamp, clip.duration, path, clip.level);
        if (clip.episodeNumber > 0)
            c_.logger->info(QStringLiteral("Episode #%1 saved: duration=%2s")
                                .arg(clip.episodeNumber)
                                .arg(printfText("%.0f", clip.duration)));
        if (current)
            audioSamples_.push_back(sample);
        // Idle is included because a stop without a store ends there: no later save would link
        // this sample, so it joins its night now.
        const bool stopped = !current || state_.kind == SessionState::Kind::finished ||
                             state_.kind == SessionState::Kind::idle;
        if (stopped)
            clip.night->addAudioSample(sample);
    }
    const bool stopped = !current || state_.kind == SessionState::Kind::finished;
    // With three files outstanding the night is saved once, after the third. A failed last write
    // leads here too, because the samples that joined before it still have to be saved.
    if (stopped && modelContext_ && !isWritingAudioFor(clip.night)) {
        if (saveNight(clip.night))
            logSessionSaved(*clip.night);
    } else if (!stopped && clip.episodeNumber > 0 && !path.isEmpty()) {
        // An episode's journal is gone once its file is whole, so the record is stored at once:
        // a crash before the next auto-save would otherwise leave minutes of snoring unlisted.
        autoSaveSession();
    }
    // Signals only the change from writing to not writing; expectClip signals the opposite one.
    if (!isWritingAudio())
        emit isWritingAudioChanged();
}

void RecordViewModel::adoptRecoveredEpisodes(const std::vector<RecoveredEpisode>& episodes) {
    if (!modelContext_)
        return;
    SessionPtr changed;
    for (const RecoveredEpisode& episode : episodes) {
        // Two kinds of "nothing" are kept apart: an empty optional means the lookup failed, a null
        // pointer inside it means the store has no such night. Only the second is reason enough to
        // delete the file.
        const std::optional<SessionPtr> night = modelContext_->fetchSession(episode.sessionID);
        // Takes the part after the last slash for the log: a/b/c gives c.
        const QString name = episode.relativePath.section(QLatin1Char('/'), -1);
        if (!night) // the store failed: the file stays, unlinked, as the audio browser shows it
            continue;
        if (!*night) {
            QFile::remove(QDir(documentsDirectory()).filePath(episode.relativePath));
            c_.logger->info(QStringLiteral("Removed unfinished episode of an unsaved night: ") + name);
            continue;
        }
        (*night)->addAudioSample(std::make_shared<AudioSample>(episode.timestamp, episode.duration,
                                                               episode.relativePath, SnoreLevel::loud));
        c_.logger->info(QStringLiteral("Recovered unfinished episode: %1, duration=%2s")
                            .arg(name, printfText("%.0f", episode.duration)));
        changed = *night;
    }
    if (changed)
        saveNight(changed);
}

// MARK: finishing and saving

void RecordViewModel::linkRecords(bool skipLinked) {
    // With skipLinked, records that already belong to a session are passed over, so an auto-save
    // adds only what came in since the one before.
    for (const auto& segment : segments_)
        if (!skipLinked || !segment->session())
            currentSession_->addSegment(segment);
    for (const auto& sample : audioSamples_)
        if (!skipLinked || !sample->session())
            currentSession_->addAudioSample(sample);
}

// Works on the night's linked segments, so both callers set the end date and link the records
// first.
void RecordViewModel::scoreSession() {
    SleepSession& night = *currentSession_;
    const auto& segments = night.segments();
    const float minutes = night.totalSleepMinutes();
    night.setSnoreScore(c_.analyzer->computeSnoreScore(segments, minutes));
    night.setBreathFlowScore(c_.analyzer->computeBreathFlowScore(segments));
    // This metric and the sleep quality take hours: 450 minutes go in as 7.5.
    night.setBdi(c_.analyzer->computeBDI(segments, minutes / 60));
    night.setBreathingRate(kBreathingRate);
    // Has to come last, because it reads back the three scores set above.
    night.setSleepQuality(c_.analyzer->computeSleepQuality(minutes / 60, night.snoreScore(),
                                                           night.breathFlowScore(), night.bdi()));
}

// A failed save keeps its pending changes in the context, so the next auto-save or the stop
// writes them again.
bool RecordViewModel::saveNight(const SessionPtr& night) {
    modelContext_->insert(night);
    if (modelContext_->save())
        return true;
    c_.logger->warn(QStringLiteral("Session save failed: ") + modelContext_->lastError());
    // Only a problem with the current night is reported to the user; one with an earlier night is
    // just logged. No clip is lost by a failed save, hence the false.
    if (night == currentSession_)
        reportStorageProblem(modelContext_->lastError(), false);
    return false;
}

void RecordViewModel::logSessionSaved(SleepSession& night) {
    c_.logger->info(QStringLiteral("Session saved: segments=%1, audioSamples=%2, snoreScore=%3, "
                                   "breathFlow=%4, sleepQuality=%5")
                        .arg(night.segments().size())
                        .arg(night.audioSamples().size())
                        .arg(printfText("%.1f", night.snoreScore()),
                             printfText("%.1f", night.breathFlowScore()),
                             printfText("%.0f", night.sleepQuality())));
}

void RecordViewModel::reportStorageProblem(const QString& problem, bool lostClip) {
    storageProblem_ = problem.isEmpty() ? QStringLiteral("unknown error") : problem;
    if (lostClip)
        ++lostClipCount_;
    // Sent even when the text is the same as before, since the number of lost clips may have
    // changed.
    emit storageProblemChanged();
}

void RecordViewModel::clearStorageProblem() {
    if (storageProblem_.isEmpty() && lostClipCount_ == 0)
        return;
    storageProblem_.clear();
    lostClipCount_ = 0;
    emit storageProblemChanged();
}

void RecordViewModel::stopSession() {
    // A stop can come during the countdown or the fade-out, so the timers that could still start
    // capture are cancelled before anything else.
    cancelTimer(countdownTimer_);
    cancelTimer(delayedStartTimer_);
    cancelTimer(autoSaveTimer_);
    restoreScreen();
    c_.sleepSound->stop();
    c_.alarm->cancelAlarm();
    // Capture stops first: it hands over the segments still waiting for this thread, and their
    // audio, once classified, belongs in the episode that is written next.
    c_.capture->stopRecording();
    c_.analyzer->finishClassifying();
    flushEpisode();
    // Without a session or a store there is nothing to save or show, so the night ends in idle and
    // not in finished.
    if (!currentSession_ || !modelContext_) {
        setState(SessionState::idle());
        return;
    }
    currentSession_->setEndDate(c_.scheduler->now());
    linkRecords(false);
    scoreSession();
    // Saved now so the night can be shown at once; files still being written join it, and it is
    // saved again, when they are complete.
    const bool saved = saveNight(currentSession_);
    // While files are outstanding the log line is left to clipWritten, which writes it after the
    // final save, when the sample count is complete.
    if (saved && !isWritingAudioFor(currentSession_))
        logSessionSaved(*currentSession_);
    // Changed only now: isCapturing had to hold until here, or the verdicts delivered by
    // finishClassifying would have been dropped.
    setState(SessionState::finished());
    showResults_ = true;
    emit showResultsChanged();
}

void RecordViewModel::autoSaveSession() {
    // Called by the timer, for finished episodes and at quit. A night that is already stopped
    // keeps the end date and the scores it was given then.
    if (!isCapturing(currentSession_) || !modelContext_)
        return;
    // Moved forward at each auto-save, so a night cut off by a crash ends at its last save.
    currentSession_->setEndDate(c_.scheduler->now());
    linkRecords(true);
    scoreSession();
    saveNight(currentSession_);
    SleepSession& night = *currentSession_;
    c_.logger->info(QStringLiteral("Auto-saved session: segments=%1, audioSamples=%2, sleepQuality=%3")
                        .arg(night.segments().size())
                        .arg(night.audioSamples().size())
                        .arg(printfText("%.0f", night.sleepQuality())));
}

// Without the wait, files asked for just before the quit would be written, or cut off, after the
// last save and never be linked to their night. The episode still open is written too: the process
// ends here, so its snoring would otherwise be lost with the temporary file.
void RecordViewModel::saveBeforeQuit() {
    // Comes before the check for pending writes, because closing the episode adds one that the
    // wait has to cover.
    if (isCapturing(currentSession_))
        flushEpisode();
    if (isWritingAudio()) {
        // Noted before the wait, because outcomes delivered during it shrink pendingClips_: if 1
        // of 3 is left, the log says "1 of 3".
        const std::size_t asked = pendingClips_.size();
        if (!c_.capture->waitForClipWrites(kQuitWriteWaitSeconds))
            c_.logger->warn(QStringLiteral("Quit before %1 of %2 clip writes finished")
                                .arg(pendingClips_.size())
                                .arg(asked));
    }
    // Has to follow the wait, during which clipWritten adds the finished files to audioSamples_;
    // this save links them to the night.
    autoSaveSession();
    // A stopped night whose last save failed (a locked or full store) is tried once more.
    if (!isCapturing(currentSession_) && currentSession_ && modelContext_ && modelContext_->hasChanges() &&
        saveNight(currentSession_))
        logSessionSaved(*currentSession_);
}
