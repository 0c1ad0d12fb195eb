/*
 * Holds the state behind the results screen for one night and passes user edits on to the stored
 * session. Clip lists, counts and breakdowns are rebuilt from the session on each read, so the
 * signals are what make the views read again. Playback runs from a request through background
 * preparation to startPlayer, after which a repeating timer polls the player for progress and for
 * its end. Marking a clip filters the night's segments, recomputes the three scores and saves.
 * setup must run first, since without a session most methods do nothing or return empty values.
 */
#include "viewmodels/ResultsViewModel.h"
#include "platform/ConsoleLine.h"
#include "services/ExportService.h"
#include "services/SnoreDetectionEngine.h"
#include "viewmodels/SessionSummary.h"
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace {
// A clip stands for the segments that started within this many seconds of it (strictly less).
constexpr double kClipReachSeconds = 30.0;
constexpr double kProgressIntervalSeconds = 0.1;

// Symmetric and strict: a clip at 100 s reaches starts at 70.1 s and 129.9 s, but not at 70 s or
// 130 s. The score recalculation and the tap lookup share this rule, so changing it moves both.
bool withinClipReach(double a, double b) { return std::fabs(a - b) < kClipReachSeconds; }

void printPlaybackError(const QString& error) {
    writeConsoleLine(QStringLiteral("Error playing audio sample: ") + error);
}

QString levelColorName(SnoreLevel level) {
    switch (level) {
    case SnoreLevel::silence: return QStringLiteral("transparent");
    case SnoreLevel::noise: return QStringLiteral("gray");
    case SnoreLevel::quiet: return QStringLiteral("yellow");
    case SnoreLevel::light: return QStringLiteral("orange");
    case SnoreLevel::loud: return QStringLiteral("red");
    case SnoreLevel::epic: return QStringLiteral("#990066"); // RGB (0.6, 0, 0.4)
    }
    // The switch has no default, which lets compilers warn about a newly added level. A value
    // outside the enumerators ends up here and gets the color of quiet.
    return QStringLiteral("yellow");
}
} // namespace

NightMetricFunctions NightMetricFunctions::engine() {
    return {&SnoreDetectionEngine::computeSnoreScore, &SnoreDetectionEngine::computeBreathFlowScore,
            &SnoreDetectionEngine::computeBDI};
}

SessionExportFunctions SessionExportFunctions::exportService() {
    return {[](SleepSession& s) { return ExportService::shared().generateSessionReport(s); },
            [](SleepSession& s) { return ExportService::shared().exportSessionToCSV(s); }};
}

// The player factory and the scheduler are held by reference, so both must outlive every
// controller built from this.
ResultsDependencies ResultsDependencies::app() {
    return {AudioPlayerFactory::system(), Scheduler::system(), NightMetricFunctions::engine(),
            SessionExportFunctions::exportService()};
}

// preparation_ is built from deps_, not from the parameter that was just moved from. This relies
// on deps_ being declared before preparation_ in the class.
ResultsViewModel::ResultsViewModel(ResultsDependencies dependencies, QObject* parent)
    : QObject(parent), deps_(std::move(dependencies)), preparation_(deps_.players) {}

ResultsViewModel::~ResultsViewModel() {
    // A repeating timer must not outlive the controller it reports to.
    cancelPlaybackTimer();
}

// A null session is accepted and clears the rating and notes. A missing rating is shown as 0 and
// missing notes as an empty string, which is why saveRestRating and saveNotes treat those two
// values with care.
void ResultsViewModel::setup(const SessionPtr& session, ModelContext* context) {
    session_ = session;
    context_ = context;
    const int rating = session && session->restRating() ? *session->restRating() : 0;
    if (rating != restRating_) {
        restRating_ = rating;
        emit restRatingChanged();
    }
    const QString notes = session && session->notes() ? *session->notes() : QString();
    if (notes != notes_) {
        notes_ = notes;
        emit notesChanged();
    }
    emit sessionChanged();
    emit samplesChanged();
}

// Built afresh on every call, and every clip index counts into this filtered list. Marking a clip
// shifts the positions after it, so an index must not be kept across a mark.
std::vector<AudioSamplePtr> ResultsViewModel::sortedAudioSamples() const {
    if (!session_)
        return {};
    std::vector<AudioSamplePtr> samples;
    for (const auto& sample : session_->audioSamples())
        if (!sample->isMarkedNotSnoring())
            samples.push_back(sample);
    std::stable_sort(samples.begin(), samples.end(),
                     [](const auto& a, const auto& b) { return a->timestamp() < b->timestamp(); });
    return samples;
}

// Percentages are of total sleep, not of snoring, so they need not add up to 100: 48 light minutes
// in a night of 480 give 10. Silence and noise get no row.
std::vector<SnoreLevelShare> ResultsViewModel::snoreLevelBreakdown() const {
    if (!session_)
        return {};
    const auto minutes = session_->snoreMinutesByLevel();
    const float total = session_->totalSleepMinutes();
    std::vector<SnoreLevelShare> shares;
    for (SnoreLevel level : {SnoreLevel::quiet, SnoreLevel::light, SnoreLevel::loud, SnoreLevel::epic}) {
        const float m = minutes[std::size_t(level)];
        if (m > 0)
            shares.push_back({level, m, total > 0 ? m / total * 100.0f : 0.0f});
    }
    return shares;
}

AudioSamplePtr ResultsViewModel::sampleAt(int index) const {
    const auto samples = sortedAudioSamples();
    if (index < 0 || index >= int(samples.size()))
        return nullptr;
    return samples[std::size_t(index)];
}

void ResultsViewModel::playCurrentSample() {
    const AudioSamplePtr sample = sampleAt(currentSampleIndex_);
    if (!sample)
        return;
    const auto path = sample->fileURL();
    if (!path)
        return;
    // A clip of up to ten minutes takes most of a second to decode: the player is made on a
    // worker, and only the latest choice plays (a stop or another choice drops a pending one).
    preparation_.prepare(*path, [this](std::unique_ptr<AudioPlayer> player, const QString& error) {
        startPlayer(std::move(player), error);
    });
    // Stays true until startPlayer receives the outcome or stopPlayback drops the request. A clip
    // that is already playing goes on meanwhile.
    setIsPreparingAudio(true);
}

void ResultsViewModel::setIsPreparingAudio(bool preparing) {
    if (isPreparingAudio_ == preparing)
        return;
    isPreparingAudio_ = preparing;
    emit isPreparingAudioChanged();
}

void ResultsViewModel::startPlayer(std::unique_ptr<AudioPlayer> player, const QString& error) {
    setIsPreparingAudio(false);
    // The new player replaces the old one only once it really plays, so a failure changes nothing.
    if (!player)
        return printPlaybackError(error);
    if (!player->play())
        return printPlaybackError(player->errorString());
    // Destroys the previous player, if there was one.
    audioPlayer_ = std::move(player);
    setIsPlayingAudio(true);
    startPlaybackTimer();
}

void ResultsViewModel::startPlaybackTimer() {
    // A new clip can start while the previous one's timer still runs. Overwriting its id without
    // this cancel would leave a repeating timer that nothing can stop.
    cancelPlaybackTimer();
    QPointer<ResultsViewModel> self(this);
    playbackTimer_ = deps_.scheduler.schedule(
        kProgressIntervalSeconds,
        [self] {
            if (self)
                self->onPlaybackTick();
        },
        true);
}

void ResultsViewModel::cancelPlaybackTimer() {
    if (playbackTimer_)
        deps_.scheduler.cancel(*playbackTimer_);
    playbackTimer_.reset();
}

// Progress is a fraction: 3 s into a 12 s clip gives 0.25, and a duration of 0 gives 0 instead of
// a division by zero. The end of a clip is noticed only by polling, so up to one interval late.
void ResultsViewModel::onPlaybackTick() {
    if (!audioPlayer_)
        return;
    if (audioPlayer_->isPlaying()) {
        const double duration = audioPlayer_->duration();
        setPlaybackProgress(duration > 0 ? audioPlayer_->currentTime() / duration : 0.0);
        return;
    }
    // The clip ended: the finished player stays until the next play or stop.
    setIsPlayingAudio(false);
    // This runs inside the timer's own callback, so a Scheduler used here has to allow a timer to
    // cancel itself.
    cancelPlaybackTimer();
    setPlaybackProgress(0);
}

void ResultsViewModel::stopPlayback() {
    // Dropping the pending preparation comes first, so that a clip still being decoded does not
    // begin to play after the stop.
    preparation_.cancel();
    setIsPreparingAudio(false);
    if (audioPlayer_)
        audioPlayer_->stop();
    audioPlayer_.reset();
    setIsPlayingAudio(false);
    cancelPlaybackTimer();
    setPlaybackProgress(0);
}

// Stops playback even on the last clip and does not start the next one. The count is a signed int,
// so an empty list compares 0 < -1 and the index stays at 0.
void ResultsViewModel::nextSample() {
    stopPlayback();
    if (currentSampleIndex_ < sampleCount() - 1)
        setCurrentSampleIndex(currentSampleIndex_ + 1);
}

void ResultsViewModel::previousSample() {
    stopPlayback();
    if (currentSampleIndex_ > 0)
        setCurrentSampleIndex(currentSampleIndex_ - 1);
}

void ResultsViewModel::toggleProtection(const AudioSamplePtr& sample) {
    if (!sample)
        return;
    sample->setProtected(!sample->isProtected());
    save();
    emit samplesChanged();
}

// Nothing is deleted: the scores are computed from a filtered copy of all segments, so repeated
// calls do not add up and several marks combine. A marked clip at 600 s leaves out the segments
// that start after 570 s and before 630 s.
void ResultsViewModel::recalculateScores() {
    if (!session_)
        return;
    std::vector<double> marked;
    for (const auto& sample : session_->audioSamples())
        if (sample->isMarkedNotSnoring())
            marked.push_back(sample->timestamp());
    std::vector<SegmentPtr> kept;
    for (const auto& segment : session_->segments())
        if (std::none_of(marked.begin(), marked.end(),
                         [&](double t) { return withinClipReach(t, segment->startTime()); }))
            kept.push_back(segment);
    // The night's full length stays the base even when segments are left out. BDI takes hours, so
    // 450 minutes are passed as 7.5.
    const float minutes = session_->totalSleepMinutes();
    session_->setSnoreScore(deps_.metrics.computeSnoreScore(kept, minutes));
    session_->setBreathFlowScore(deps_.metrics.computeBreathFlowScore(kept));
    session_->setBdi(deps_.metrics.computeBDI(kept, minutes / 60.0f));
    save();
    emit sessionChanged();
}

void ResultsViewModel::markNotSnoring(const AudioSamplePtr& sample) {
    if (!sample)
        return;
    // The mark must be set before recalculating, because recalculateScores finds marked clips
    // through the session. That call also does the saving.
    sample->setMarkedNotSnoring(true);
    recalculateScores();
    // The list shrank: keep the index on a clip that exists (the new last one, or 0 when empty).
    const int count = sampleCount();
    // With three clips and index 2, marking one leaves a count of 2 and moves the index to 1.
    if (currentSampleIndex_ >= count)
        setCurrentSampleIndex(std::max(0, count - 1));
    emit samplesChanged();
}

// Takes the earliest clip in reach, not the nearest: with clips at 100 s and 125 s, a tap on a
// segment at 124 s plays the first. Without a match, current playback goes on undisturbed.
void ResultsViewModel::playSampleNearSegment(double segmentStartTime) {
    const auto samples = sortedAudioSamples();
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (withinClipReach(samples[i]->timestamp(), segmentStartTime)) {
            stopPlayback();
            setCurrentSampleIndex(int(i));
            playCurrentSample();
            return;
        }
    }
}

void ResultsViewModel::saveRestRating(int rating) {
    if (rating != restRating_) {
        restRating_ = rating;
        emit restRatingChanged();
    }
    // Stored even when the shown value did not change: an unrated night already shows 0, and
    // choosing 0 must still be recorded.
    if (session_)
        session_->setRestRating(rating); // 0 is a rating, not its absence
    save();
}

// Changes only the text in memory; saveNotes writes it to the session.
void ResultsViewModel::setNotes(const QString& notes) {
    if (notes == notes_)
        return;
    notes_ = notes;
    emit notesChanged();
}

void ResultsViewModel::saveNotes() {
    // Empty text is stored as no notes, which setup reads back as empty text.
    if (session_)
        session_->setNotes(notes_.isEmpty() ? std::nullopt : std::optional<QString>(notes_));
    save();
}

// The report text comes first, then the CSV file as a local URL. If the CSV export returns
// nothing, the report is shared alone.
void ResultsViewModel::exportSession() {
    if (!session_)
        return;
    QVariantList items;
    if (deps_.exporter.generateSessionReport)
        items.append(deps_.exporter.generateSessionReport(*session_));
    if (deps_.exporter.exportSessionToCSV)
        if (auto csv = deps_.exporter.exportSessionToCSV(*session_))
            items.append(QUrl::fromLocalFile(*csv));
    // The items are published before the sheet is shown, so it opens with this night's content.
    // The view has to set showShareSheet back to false, or the next export raises no change signal
    // for it.
    shareItems_ = items;
    emit shareItemsChanged();
    setShowShareSheet(true);
}

// An index outside the current list resolves to null, which both actions ignore.
void ResultsViewModel::toggleProtectionAt(int index) { toggleProtection(sampleAt(index)); }
void ResultsViewModel::markNotSnoringAt(int index) { markNotSnoring(sampleAt(index)); }

void ResultsViewModel::save() {
    // The context is held by a QPointer, so this also does nothing once the context has been
    // destroyed.
    if (context_)
        context_->save(); // a failed save is ignored; the in-memory records keep the new values
}

void ResultsViewModel::setIsPlayingAudio(bool value) {
    if (value == isPlayingAudio_)
        return;
    isPlayingAudio_ = value;
    emit isPlayingAudioChanged();
}

// Does not check the range; callers keep the index valid, and sampleAt returns null for one that
// is not.
void ResultsViewModel::setCurrentSampleIndex(int index) {
    if (index == currentSampleIndex_)
        return;
    currentSampleIndex_ = index;
    emit currentSampleIndexChanged();
}

void ResultsViewModel::setPlaybackProgress(double progress) {
    if (progress == playbackProgress_)
        return;
    playbackProgress_ = progress;
    emit playbackProgressChanged();
}

void ResultsViewModel::setShowShareSheet(bool show) {
    if (show == showShareSheet_)
        return;
    showShareSheet_ = show;
    emit showShareSheetChanged();
}

float ResultsViewModel::totalSnoreMinutes() const {
    return session_ ? session_->totalSnoreMinutes() : 0.0f;
}

QVariantMap ResultsViewModel::sessionVariant() const {
    return session_ ? sessionSummary(*session_) : QVariantMap();
}

// Segments keep the session's own order and include those near marked clips.
QVariantList ResultsViewModel::segmentsVariant() const {
    QVariantList list;
    if (!session_)
        return list;
    for (const auto& segment : session_->segments())
        list.append(QVariantMap{{"startTime", segment->startTime()},
                                {"snoreLevel", segment->snoreLevel()},
                                {"breathLabel", segment->breathLabelRaw()},
                                {"energydB", segment->energydB()}});
    return list;
}

QVariantList ResultsViewModel::breakdownVariant() const {
    QVariantList list;
    for (const auto& share : snoreLevelBreakdown())
        list.append(QVariantMap{{"level", rawValue(share.level)},
                                {"name", localizedName(share.level)},
                                {"color", levelColorName(share.level)},
                                {"minutes", share.minutes},
                                {"percentage", share.percentage}});
    return list;
}

// Rows follow sortedAudioSamples, so a row's position is the index that toggleProtectionAt and
// markNotSnoringAt expect.
QVariantList ResultsViewModel::samplesVariant() const {
    QVariantList list;
    for (const auto& sample : sortedAudioSamples()) {
        // A stored level that matches no enumerator is shown as quiet, so the clip stays in the
        // list and the indexes still line up.
        const auto level = enumFromRaw<SnoreLevel>(sample->snoreLevelRaw()).value_or(SnoreLevel::quiet);
        list.append(QVariantMap{{"timestamp", sample->timestamp()},
                                {"formattedTimestamp", sample->formattedTimestamp()},
                                {"duration", sample->duration()},
                                {"level", rawValue(level)},
                                {"levelName", localizedName(level)},
                                {"levelColor", levelColorName(level)},
                                {"isProtected", sample->isProtected()}});
    }
    return list;
}
