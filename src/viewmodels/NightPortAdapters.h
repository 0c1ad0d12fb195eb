/*
 * Implements the controller's ports by delegation. An adapter around a service keeps a reference
 * and does not own it, so the service has to outlive the adapter. The analyzer adapter owns its
 * worker instead, and remembers the sensitivity it hands over with each segment. One further class
 * needs no service and answers the sound, alarm and screen ports with fixed values.
 */
#pragma once
// The real services behind the night controller's ports.
#include "services/AudioRecordingService.h"
#include "services/SegmentAnalyzer.h"
#include "services/SnoreDetectionEngine.h"
#include "viewmodels/NightPorts.h"

// Forward declarations are enough here, because the adapters only hold references to these two;
// the bodies that call them are in the source file, which includes the full types.
class AlarmService;
class SoundscapePlayer;

class CaptureAdapter final : public NightCapture {
    Q_OBJECT
public:
    explicit CaptureAdapter(AudioRecordingService& service);
    std::optional<QString> startRecording(const QUuid& sessionID, RecordingMode mode,
                                          SegmentCallback onSegment) override;
    void pauseRecording() override { service_.pauseRecording(); }
    void resumeRecording() override { service_.resumeRecording(); }
    void stopRecording() override { service_.stopRecording(); }
    // The samples are moved on, so this layer adds no copy of the audio. The ticket returned is
    // the one clipWritten() names later.
    ClipTicket writeClip(std::vector<float> samples, double rate, const QUuid& sessionID,
                         double timestamp) override {
        return service_.audioWriter().writeClip(std::move(samples), rate, sessionID, timestamp);
    }
    ClipTicket beginEpisode(double rate, const QUuid& sessionID, double timestamp) override {
        return service_.audioWriter().beginEpisode(rate, sessionID, timestamp);
    }
    void appendToEpisode(ClipTicket episode, std::vector<float> samples) override {
        service_.audioWriter().appendToEpisode(episode, std::move(samples));
    }
    void finishEpisode(ClipTicket episode) override { service_.audioWriter().finishEpisode(episode); }
    bool waitForClipWrites(double seconds) override;

private:
    // Has to stay alive as long as calls can arrive here. The constructor's connections need no
    // care: Qt drops them when either end is destroyed.
    AudioRecordingService& service_;
};

class AnalyzerAdapter final : public NightAnalyzer {
public:
    explicit AnalyzerAdapter(SnoreDetectionEngine& engine) : worker_(engine) {}
    // Only stored; classifySegment reads it for each segment, so a change counts from the next
    // segment on.
    void setSensitivity(SensitivityLevel level) override { sensitivity_ = level; }
    void classifySegment(CapturedSegment segment, Classified done) override {
        worker_.classify(std::move(segment), sensitivity_, std::move(done));
    }
    void finishClassifying() override { worker_.waitForIdle(); }
    /// The segment worker (a night replayed by hand takes its results and paces itself to it).
    SegmentAnalyzer& worker() { return worker_; }
    // This and the other metrics are static functions of the engine: they work from their
    // arguments alone and use neither the worker nor the stored sensitivity.
    float computeSnoreScore(const std::vector<SegmentPtr>& s, float minutes) override {
        return SnoreDetectionEngine::computeSnoreScore(s, minutes);
    }
    float computeBreathFlowScore(const std::vector<SegmentPtr>& s) override {
        return SnoreDetectionEngine::computeBreathFlowScore(s);
    }
    float computeBDI(const std::vector<SegmentPtr>& s, float hours) override {
        return SnoreDetectionEngine::computeBDI(s, hours);
    }
    float computeSleepQuality(float hours, float snore, float flow, float bdi) override {
        return SnoreDetectionEngine::computeSleepQuality(hours, snore, flow, bdi);
    }

private:
    SegmentAnalyzer worker_;
    // Applies until setSensitivity is called for the first time.
    SensitivityLevel sensitivity_ = SensitivityLevel::medium;
};

class SleepSoundAdapter final : public NightSleepSound {
public:
    explicit SleepSoundAdapter(SoundscapePlayer& player) : player_(player) {}
    void prepare(const QString& soundscapeId) override;
    void play(const QString& soundscapeId) override;
    void fadeOut(double seconds) override;
    void stop() override;
    bool isPlaying() const override;
    float volume() const override;
    bool setPlayerVolume(float volume) override;

private:
    SoundscapePlayer& player_;
};

class AlarmAdapter final : public NightAlarm {
public:
    explicit AlarmAdapter(AlarmService& alarm) : alarm_(alarm) {}
    void scheduleAlarm(const QDateTime& at, const QString& soundID) override;
    void cancelAlarm() override;

private:
    AlarmService& alarm_;
};

/// No sleep sound, no alarm, no screen: a night replayed from a file.
class SilentNightPeripherals final : public NightSleepSound, public NightAlarm, public ScreenControl {
public:
    void prepare(const QString&) override {}
    void play(const QString&) override {}
    void fadeOut(double) override {}
    void stop() override {}
    // Because nothing ever plays, the controller skips the fade-out and its delayed start and
    // begins capture directly.
    bool isPlaying() const override { return false; }
    float volume() const override { return 0; }
    bool setPlayerVolume(float) override { return false; }
    void scheduleAlarm(const QDateTime&, const QString&) override {}
    void cancelAlarm() override {}
    // A constant value, so a controller that saves the brightness and restores it later sees no
    // difference although setBrightness does nothing.
    double brightness() const override { return 1; }
    void setBrightness(double) override {}
    void setIdleTimerDisabled(bool) override {}
};
