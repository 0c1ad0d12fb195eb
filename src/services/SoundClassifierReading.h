#pragma once
// The narrow seams between the capture, the sound classifier adapter and the segment classifier.
#include <QDateTime>
#include <QString>
#include <cstdint>

/// The adapter's latest condensed result, read on the main thread for every segment.
struct SoundClassifierReading {
    float lastSnoreConfidence = 0; ///< 0…1
    bool isSnoreDetected = false;
    QDateTime lastResultTime;      ///< invalid = the distant past (no result yet)
    QString topLabel;              ///< what the latest result heard most (empty before the first)
    float topConfidence = 0;       ///< 0…1
};

class SoundClassifierReadingSource {
public:
    virtual ~SoundClassifierReadingSource() = default;
    virtual SoundClassifierReading reading() const = 0;
};

/// Receives every captured buffer on the audio thread; must return at once.
class AudioBufferSink {
public:
    virtual ~AudioBufferSink() = default;
    /// Called on the main thread before the first buffer of a capture.
    virtual void startAnalysis(double sampleRate) = 0;
    /// samples: mono float in −1…1, valid only during the call; sampleTime: frame position of the
    /// buffer's first sample since capture start.
    virtual void analyzeBuffer(const float* samples, int frameCount, std::int64_t sampleTime) = 0;
    /// Called on the main thread when the capture stops.
    virtual void stopAnalysis() = 0;
};
