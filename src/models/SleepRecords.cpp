/*
 * Implements a night together with its segments and clips, and keeps the links between them
 * consistent. The session holds its children by shared pointer and they point back weakly, so
 * there is no ownership cycle; the add and remove methods update both ends. Children can be loaded
 * late: accessors and changes to the lists call loadRelations() first, which uses up the loader
 * set by setRelationLoader(). Changes to a clip's flags, or its removal, mark it dirty. The
 * snoring statistics are computed from the segments on each call.
 */
#include "models/SleepRecords.h"
#include "models/Localization.h"
#include <QDir>
#include "models/AppPaths.h"
#include <algorithm>

namespace {
// Time one segment stands for: 8 hours are 28,800 seconds, hence 5,760 segments.
constexpr double kSegmentSeconds = 5.0;

// Matches by address, not content, and does nothing when the item is absent. The caller must hold
// its own reference, as the list's may be the last other one.
template <typename T> void eraseOne(std::vector<std::shared_ptr<T>>& list, const T* item) {
    const auto it = std::find_if(list.begin(), list.end(),
                                 [item](const auto& p) { return p.get() == item; });
    if (it != list.end())
        list.erase(it);
}
} // namespace

SleepSegment::SleepSegment(double startTime, SnoreLevel snoreLevel, BreathLabel breathLabel,
                           float energydB)
    : SleepSegment(startTime, rawValue(snoreLevel), rawValue(breathLabel), energydB) {}

// Keeps the strings as given, so a level or label unknown to the enums is preserved instead of
// rejected.
SleepSegment::SleepSegment(double startTime, QString snoreLevel, QString breathLabelRaw,
                           float energydB)
    : startTime_(startTime), snoreLevel_(std::move(snoreLevel)),
      breathLabelRaw_(std::move(breathLabelRaw)), energydB_(energydB) {}

// Leaves the work to the session so that both ends change together; null means detach. The segment
// must already be owned by a shared_ptr, or shared_from_this() throws.
void SleepSegment::setSession(const std::shared_ptr<SleepSession>& session) {
    if (session) {
        session->addSegment(shared_from_this());
    } else if (auto old = session_.lock()) {
        old->removeSegment(shared_from_this());
    }
}

AudioSample::AudioSample(double timestamp, float duration, QString filePath, SnoreLevel snoreLevel,
                         bool isProtected, bool isMarkedNotSnoring)
    : AudioSample(timestamp, duration, std::move(filePath), rawValue(snoreLevel), isProtected,
                  isMarkedNotSnoring) {}

AudioSample::AudioSample(double timestamp, float duration, QString filePath,
                         QString snoreLevelRaw, bool isProtected, bool isMarkedNotSnoring)
    : timestamp_(timestamp), duration_(duration), filePath_(std::move(filePath)),
      snoreLevelRaw_(std::move(snoreLevelRaw)), isProtected_(isProtected),
      isMarkedNotSnoring_(isMarkedNotSnoring) {}

// Setting the value it already has leaves the dirty flag alone.
void AudioSample::setProtected(bool value) {
    if (isProtected_ != value) {
        isProtected_ = value;
        store_.dirty = true;
    }
}

void AudioSample::setMarkedNotSnoring(bool value) {
    if (isMarkedNotSnoring_ != value) {
        isMarkedNotSnoring_ = value;
        store_.dirty = true;
    }
}

void AudioSample::setSession(const std::shared_ptr<SleepSession>& session) {
    if (session) {
        session->addAudioSample(shared_from_this());
    } else if (auto old = session_.lock()) {
        old->removeAudioSample(shared_from_this());
    }
}

// Joins the stored path to the documents directory at call time, and does not check that the file
// exists. An absolute filePath_ is returned unchanged by QDir.
std::optional<QString> AudioSample::fileURL() const {
    const QString documents = documentsDirectory();
    if (documents.isEmpty())
        return std::nullopt;
    return QDir(documents).filePath(filePath_);
}

// Drops the fraction and does not wrap hours at 24: 3725.9 gives 01:02:05.
QString AudioSample::formattedTimestamp() const {
    const long long t = static_cast<long long>(timestamp_);
    return QString::asprintf("%02lld:%02lld:%02lld", t / 3600, (t % 3600) / 60, t % 60);
}

// Sessions must be owned by a shared_ptr, because addSegment() and addAudioSample() take
// weak_from_this() for the back link.
std::shared_ptr<SleepSession> SleepSession::create(Fields fields) {
    return std::shared_ptr<SleepSession>(new SleepSession(std::move(fields)));
}

QString SleepSession::idString() const { return f_.id.toString(QUuid::WithoutBraces).toUpper(); }

void SleepSession::setRelationLoader(std::function<void(SleepSession&)> loader) {
    loader_ = std::move(loader);
}

void SleepSession::loadRelations() {
    if (!loader_)
        return;
    // The loader is taken out before it runs, so calls it makes to addSegment() or segments() find
    // none and return instead of recursing. The explicit reset is needed because a moved-from
    // std::function has an unspecified state.
    auto loader = std::move(loader_);
    loader_ = nullptr;
    loader(*this);
}

// Loads first, so damage noted during loading is included.
const QString& SleepSession::damage() {
    loadRelations();
    return damage_;
}

// Returns the live list: adding or removing segments while iterating over it invalidates the
// iterators.
const std::vector<SegmentPtr>& SleepSession::segments() {
    loadRelations();
    return segments_;
}

const std::vector<AudioSamplePtr>& SleepSession::audioSamples() {
    loadRelations();
    return audioSamples_;
}

void SleepSession::addSegment(const SegmentPtr& segment) {
    auto old = segment->session_.lock();
    // Adding a segment twice to the same session has no effect, which prevents duplicates.
    if (old.get() == this)
        return;
    if (old)
        old->removeSegment(segment);
    // Loading before the append puts stored segments ahead of the new one.
    loadRelations();
    segment->session_ = weak_from_this();
    segments_.push_back(segment);
}

void SleepSession::addAudioSample(const AudioSamplePtr& sample) {
    auto old = sample->session_.lock();
    if (old.get() == this)
        return;
    // Moving a clip marks it dirty through this removal; a clip that had no session keeps its flag
    // as it was.
    if (old)
        old->removeAudioSample(sample);
    loadRelations();
    sample->session_ = weak_from_this();
    audioSamples_.push_back(sample);
}

void SleepSession::removeSegment(const SegmentPtr& item) {
    const SegmentPtr segment = item; // the caller's reference may point into segments_
    // A segment of another session, or of none, is left untouched.
    if (segment->session_.lock().get() != this)
        return;
    loadRelations();
    eraseOne(segments_, segment.get());
    segment->session_.reset();
}

void SleepSession::removeAudioSample(const AudioSamplePtr& item) {
    const AudioSamplePtr sample = item; // the caller's reference may point into audioSamples_
    if (sample->session_.lock().get() != this)
        return;
    loadRelations();
    eraseOne(audioSamples_, sample.get());
    sample->session_.reset();
    // The session is part of the clip's row, so detaching counts as a change.
    sample->store_.dirty = true;
}

// Gives 0 while the night has no end. Milliseconds keep the fraction: 90 seconds give 1.5.
float SleepSession::totalSleepMinutes() const {
    if (!f_.endDate)
        return 0;
    const double seconds = f_.startDate.msecsTo(*f_.endDate) / 1000.0;
    return static_cast<float>(seconds) / 60.0f;
}

QString SleepSession::formattedDuration() const { return formattedDuration(isEnglish()); }

// Leftover seconds are dropped, not rounded: 27,059 seconds give "7h 30min".
QString SleepSession::formattedDuration(bool english) const {
    if (!f_.endDate)
        return QStringLiteral("--:--");
    const long long seconds = f_.startDate.secsTo(*f_.endDate);
    const long long hours = seconds / 3600;
    const long long minutes = (seconds % 3600) / 60;
    return english ? QString::asprintf("%lldh %02lldmin", hours, minutes)
                   : QString::asprintf("%lldч %02lldмин", hours, minutes);
}

// Segments whose level string matches no SnoreLevel are left out. Counting whole segments first
// avoids adding up rounding errors: 12 loud segments are 60 seconds, so 1 minute. The array size
// must match the number of levels.
std::array<float, 6> SleepSession::snoreMinutesByLevel() {
    std::array<int, 6> counts{};
    for (const auto& segment : segments())
        if (auto level = enumFromRaw<SnoreLevel>(segment->snoreLevel()))
            ++counts[static_cast<std::size_t>(*level)];
    std::array<float, 6> minutes{};
    for (std::size_t i = 0; i < counts.size(); ++i)
        minutes[i] = static_cast<float>(counts[i] * kSegmentSeconds / 60.0);
    return minutes;
}

// Adds quiet to epic: 24 quiet, 12 epic and 60 noise segments give 2 + 1 = 3 minutes.
float SleepSession::totalSnoreMinutes() {
    const auto minutes = snoreMinutesByLevel();
    float total = 0;
    for (SnoreLevel level : allCases<SnoreLevel>())
        if (isSnoring(level))
            total += minutes[static_cast<std::size_t>(level)];
    return total;
}

// A limit belongs to the next colour up: 25 is yellow, 50 orange and 100 red.
QString SleepSession::snoreScoreColor() const {
    if (f_.snoreScore < 25)
        return QStringLiteral("green");
    if (f_.snoreScore < 50)
        return QStringLiteral("yellow");
    if (f_.snoreScore < 100)
        return QStringLiteral("orange");
    return QStringLiteral("red");
}
