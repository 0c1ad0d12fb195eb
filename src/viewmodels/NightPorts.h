#pragma once
// What the night's controller needs of the services around it, as small interfaces. The app wires
// the real services in (NightPortAdapters); tests drive the controller with fakes.
#include "models/RecordEnums.h"
#include "models/SettingsEnums.h"
#include "models/SleepRecords.h"
#include "platform/ScreenControl.h"
#include "services/SegmentClassification.h"
#include <QDateTime>
#include <QObject>
#include <QUuid>
#include <functional>
#include <optional>
#include <vector>

/// The capture service: microphone → 5-second segments, and clip writing.
class NightCapture : public QObject {
    Q_OBJECT
public:
    /// (level in dB, the segment's mono samples, sample rate in Hz); called on the main thread.
    using SegmentCallback = std::function<void(float db, std::vector<float> samples, double rate)>;

    /// Starts capture; an error description when it cannot.
    virtual std::optional<QString> startRecording(const QUuid& sessionID, RecordingMode mode,
                                                  SegmentCallback onSegment) = 0;
    virtual void pauseRecording() = 0;
    virtual void resumeRecording() = 0;
    virtual void stopRecording() = 0;
    /// Clips and episodes are written in the background, in the order asked; each outcome
    /// arrives later through clipWritten() on the main thread.
    using ClipTicket = quint64;
    virtual ClipTicket writeClip(std::vector<float> samples, double sampleRate, const QUuid& sessionID,
                                 double timestamp) = 0;
    virtual ClipTicket beginEpisode(double sampleRate, const QUuid& sessionID, double timestamp) = 0;
    virtual void appendToEpisode(ClipTicket episode, std::vector<float> samples) = 0;
    virtual void finishEpisode(ClipTicket episode) = 0;
    /// Blocks until the clips and episodes asked for so far are written, at most `seconds`, and
    /// delivers the outcomes ready by then (clipWritten, before it returns). False when time ran
    /// out first.
    virtual bool waitForClipWrites(double seconds) = 0;
signals:
    void elapsedTimeChanged(double seconds);
    void currentLevelChanged(float level);
    void waveformSamplesChanged(const QList<float>& samples);
    /// path: relative to the documents directory, empty when the write failed for error.
    void clipWritten(quint64 ticket, const QString& path, const QString& error);
    /// The running capture failed (device lost, stream or decoding error) and delivers no more.
    void inputFailed(const QString& message);
};

/// The segment classifier and the night metrics.
class NightAnalyzer {
public:
    /// Runs on the main thread with the segment handed back.
    using Classified = std::function<void(const SegmentClassification& verdict, CapturedSegment segment)>;

    virtual ~NightAnalyzer() = default;
    /// For the segments handed in from now on.
    virtual void setSensitivity(SensitivityLevel level) = 0;
    /// Classifies off the main thread; done runs later, in the order the segments were handed in.
    virtual void classifySegment(CapturedSegment segment, Classified done) = 0;
    /// Runs done for every segment handed in so far before it returns.
    virtual void finishClassifying() = 0;
    virtual float computeSnoreScore(const std::vector<SegmentPtr>& segments, float totalMinutes) = 0;
    virtual float computeBreathFlowScore(const std::vector<SegmentPtr>& segments) = 0;
    virtual float computeBDI(const std::vector<SegmentPtr>& segments, float totalHours) = 0;
    virtual float computeSleepQuality(float totalHours, float snoreScore, float breathFlowScore,
                                      float bdi) = 0;
};

/// The sleep-sound player during the fall-asleep countdown.
class NightSleepSound {
public:
    virtual ~NightSleepSound() = default;
    /// Makes tonight's chosen sound ready ahead, so starting it holds no frame; empty: none.
    virtual void prepare(const QString& soundscapeId) = 0;
    virtual void play(const QString& soundscapeId) = 0;
    virtual void fadeOut(double seconds) = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    /// The volume the user set (0…1).
    virtual float volume() const = 0;
    /// Sets the playing sound's own volume, leaving the set volume alone; false without a sound.
    virtual bool setPlayerVolume(float volume) = 0;
};

class NightAlarm {
public:
    virtual ~NightAlarm() = default;
    virtual void scheduleAlarm(const QDateTime& at, const QString& soundID) = 0;
    virtual void cancelAlarm() = 0;
};
