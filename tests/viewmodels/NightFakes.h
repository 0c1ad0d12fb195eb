/*
 * Lets a test run a night step by step without a microphone, a classifier, a sound device or a
 * screen. The capture keeps the callback given at the start, and deliver() feeds segments through
 * it; the analyzer answers them from a script. Clip requests wait in a queue until their outcomes
 * are emitted as signals. Fields are public, so a test sets failures and delays beforehand and
 * reads the recorded calls afterwards.
 */
#pragma once
// Fakes of the night controller's collaborators: scripted classification, clip writes recorded
// in memory, and a sleep sound, alarm and screen that only remember what they were told.
#include "viewmodels/NightPorts.h"
#include <deque>
#include <utility>

// Clips and episodes draw tickets from one counter, so a ticket identifies one request across both
// kinds.
class FakeCapture : public NightCapture {
public:
    // A scripted failure still counts the start and notes the mode, but keeps no callback and
    // leaves recording false. deliver() therefore needs a successful start first.
    std::optional<QString> startRecording(const QUuid&, RecordingMode mode,
                                          SegmentCallback callback) override {
        ++starts;
        startedMode = mode;
        if (failWith)
            return failWith;
        onSegment = std::move(callback);
        recording = true;
        return std::nullopt;
    }
    // Pausing is only counted; recording stays true until stopRecording().
    void pauseRecording() override { ++pauses; }
    void resumeRecording() override { ++resumes; }
    void stopRecording() override {
        ++stops;
        recording = false;
    }
    // Whether the write fails is fixed when it is asked for, so changing failWrites later does not
    // alter queued outcomes. Failed requests appear in writes too.
    ClipTicket writeClip(std::vector<float> samples, double rate, const QUuid&, double timestamp) override {
        writes.push_back({samples.size(), rate, timestamp});
        queued.push_back({++lastTicket, timestamp, failWrites});
        return lastTicket;
    }
    // There is room for one open episode; beginning another replaces it. Nothing reaches writes
    // until the episode is finished.
    ClipTicket beginEpisode(double rate, const QUuid&, double timestamp) override {
        episode = {++lastTicket, rate, timestamp, 0};
        return lastTicket;
    }
    void appendToEpisode(ClipTicket, std::vector<float> samples) override { episode.samples += samples.size(); }
    void finishEpisode(ClipTicket ticket) override {
        writes.push_back({episode.samples, episode.rate, episode.timestamp});
        queued.push_back({ticket, episode.timestamp, failWrites});
    }
    /// Delivers the outcomes, unless the writes are stuck.
    bool waitForClipWrites(double seconds) override {
        // The time is noted, not spent. While writes are stuck the queue is kept, so a test can
        // still deliver the outcomes late with finishWrites().
        waitedSeconds.push_back(seconds);
        if (!stuckWrites)
            finishWrites();
        return !stuckWrites;
    }
    /// The writer's outcomes of everything asked so far arrive.
    void finishWrites() {
        // The queue is emptied before the first signal, so a receiver that asks for another write
        // adds to the new queue and does not disturb this loop. The path drops the fraction of the
        // timestamp: 12.7 gives clip_12.m4a. A failure carries an empty path and an error text.
        const auto done = std::exchange(queued, {});
        for (const Queued& q : done)
            emit clipWritten(q.ticket, q.fails ? QString() : QStringLiteral("AudioSessions/N/clip_%1.m4a").arg(qint64(q.timestamp)),
                             q.fails ? QStringLiteral("No space left on device") : QString());
    }
    /// Moves recording time and delivers one segment of n samples, as the capture would; the
    /// writes it asks for are done by the time the next segment comes.
    void deliver(double elapsed, std::size_t n = 5, double rate = 1.0) {
        // The time goes out before the segment, so the receiver already knows the new time when
        // the samples arrive. By default a segment is 5 samples at rate 1.0, which is five seconds
        // of sound.
        emit elapsedTimeChanged(elapsed);
        onSegment(-30.f, std::vector<float>(n, 0.1f), rate);
        finishWrites();
    }

    struct Write {
        std::size_t samples;
        double rate;
        double timestamp;
    };
    std::vector<Write> writes; ///< clips and finished episodes, in the order asked
    struct Queued {
        ClipTicket ticket;
        double timestamp;
        bool fails;
    };
    std::vector<Queued> queued;
    struct {
        ClipTicket ticket;
        double rate, timestamp;
        std::size_t samples;
    } episode{};
    ClipTicket lastTicket = 0;
    std::optional<QString> failWith;
    bool failWrites = false;
    bool stuckWrites = false; ///< waitForClipWrites times out
    std::vector<double> waitedSeconds;
    bool recording = false;
    int starts = 0, pauses = 0, resumes = 0, stops = 0;
    RecordingMode startedMode = RecordingMode::snoreOnly;
    SegmentCallback onSegment;
};

class FakeAnalyzer : public NightAnalyzer {
public:
    void setSensitivity(SensitivityLevel level) override { sensitivity = level; }
    /// Scripted levels, in the order handed in; at once, or when finished while deferred.
    void classifySegment(CapturedSegment segment, Classified done) override {
        // The level is taken when the segment is handed in, so deferring results does not change
        // which segment gets which level. An exhausted script yields silence.
        const SnoreLevel level = script.empty() ? SnoreLevel::silence : script.front();
        if (!script.empty())
            script.pop_front();
        // The lambda is mutable because it moves its own segment on to the callback, so each entry
        // can be run only once.
        waiting.push_back([=, segment = std::move(segment)]() mutable {
            done({level, BreathLabel::normal, 42.5f}, std::move(segment));
        });
        if (!deferred)
            finishClassifying();
    }
    void finishClassifying() override {
        // An entry leaves the queue before it runs, so a callback may hand in further segments or
        // call this again. Entries added meanwhile are handled by the same loop.
        while (!waiting.empty()) {
            auto next = std::move(waiting.front());
            waiting.pop_front();
            next();
        }
    }
    float computeSnoreScore(const std::vector<SegmentPtr>& s, float minutes) override {
        scoredSegments = s.size();
        scoredMinutes = minutes;
        return 12.34f;
    }
    float computeBreathFlowScore(const std::vector<SegmentPtr>&) override { return 87.65f; }
    float computeBDI(const std::vector<SegmentPtr>&, float) override { return 1.25f; }
    // Returns a fixed score whatever comes in; the last three inputs are kept so a test can check
    // that the other scores were passed on in the right order.
    float computeSleepQuality(float, float snore, float flow, float bdi) override {
        qualityInputs = {snore, flow, bdi};
        return 60.4f;
    }

    std::deque<SnoreLevel> script;
    bool deferred = false; ///< results wait for finishClassifying()
    std::deque<std::function<void()>> waiting;
    SensitivityLevel sensitivity = SensitivityLevel::veryLow;
    std::size_t scoredSegments = 0;
    // Negative until a score has been asked for, which tells that apart from a night of 0 minutes.
    float scoredMinutes = -1;
    std::array<float, 3> qualityInputs{};
};

class FakeSleepSound : public NightSleepSound {
public:
    void prepare(const QString& id) override { prepared = id; }
    void play(const QString& id) override {
        played = id;
        playing = true;
    }
    // Only the duration is noted: playing stays true after a fade until stop() is called.
    void fadeOut(double seconds) override { fadedOver = seconds; }
    void stop() override {
        ++stops;
        playing = false;
    }
    bool isPlaying() const override { return playing; }
    float volume() const override { return 0.5f; }
    bool setPlayerVolume(float v) override {
        playerVolume = v;
        return true;
    }
    QString prepared;
    QString played;
    bool playing = false;
    double fadedOver = 0;
    // Lies outside the range of volumes, so it shows that none has been set.
    float playerVolume = -1;
    int stops = 0;
};

class FakeAlarm : public NightAlarm {
public:
    void scheduleAlarm(const QDateTime& at, const QString& sound) override {
        scheduledAt = at;
        soundID = sound;
    }
    // The scheduled time and sound remain after a cancel, so a test must look at the count to see
    // it.
    void cancelAlarm() override { ++cancels; }
    QDateTime scheduledAt;
    QString soundID;
    int cancels = 0;
};

class FakeScreen : public ScreenControl {
public:
    double brightness() const override { return value; }
    void setBrightness(double v) override { value = v; }
    void setIdleTimerDisabled(bool d) override { idleDisabled = d; }
    // A starting value other than full or dark, so both dimming and a later return to it can be
    // seen.
    double value = 0.8;
    bool idleDisabled = false;
};
