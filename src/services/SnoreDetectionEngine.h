#pragma once
// Classifies every 5-second segment by snoring loudness (SnoreLevel) and breathing stability
// (BreathLabel), and scores finished nights. No lock: during a night the classifier reading is
// taken on the main thread (currentEvidence) and the segment is classified with it on the segment
// worker, which alone touches the engine's state then.
#include "dsp/BreathingWindows.h"
#include "dsp/PowerSpectrum.h"
#include "models/AppLogger.h"
#include "models/RecordEnums.h"
#include "models/SettingsEnums.h"
#include "models/SleepRecords.h"
#include "platform/Scheduler.h"
#include "services/SegmentClassification.h"
#include "services/SoundClassifierReading.h"
#include <cstddef>
#include <span>
#include <vector>

/// Spectral and waveform evidence of a segment that passed the quiet-segment tests.
struct SegmentFeatures {
    float dBFS = 0;           ///< segment level
    float primaryRatio = 0;   ///< share of spectral power in 100…400 Hz
    float secondaryRatio = 0; ///< half the share in 400…1000 Hz
    float formFactor = 1;     ///< RMS / mean absolute value
    float rhythmScore = 0;    ///< regularity of level peaks, 0…1
    float combinedRatio() const { return primaryRatio + secondaryRatio; }
};

/// The sound classifier's reading as one classification sees it.
struct ClassifierEvidence {
    float confidence = 0; ///< snore confidence 0…1
    bool detected = false;
    bool fresh = false; ///< the result is younger than kReadingFreshSeconds
    QString heard;          ///< the result's top label
    float heardConfidence = 0; ///< its confidence 0…1
};

/// Which heuristic rule marked a segment as snoring, tried in this order.
enum class HeuristicRule { none, fusion, primaryBand, rhythm };

class SnoreDetectionEngine {
public:
    static constexpr float kDefaultSampleRate = 22050.0f; ///< Hz, until the capture sets its rate
    static constexpr std::size_t kMaxHistorySize = 10;    ///< level history capacity, values
    static constexpr double kReadingFreshSeconds = 8.0;   ///< classifier readings expire after this

    /// The app's engine: wall clock, the app log, and no classifier reading until the sound
    /// classifier is attached with setReadingSource().
    static SnoreDetectionEngine& shared();

    /// readings may be null (a device without the platform classifier); every collaborator must
    /// outlive the engine.
    explicit SnoreDetectionEngine(Scheduler& scheduler = Scheduler::system(),
                                  AppLogger& logger = AppLogger::shared(),
                                  const SoundClassifierReadingSource* readings = nullptr);
    SnoreDetectionEngine(const SnoreDetectionEngine&) = delete;
    SnoreDetectionEngine& operator=(const SnoreDetectionEngine&) = delete;

    /// Where the classifier reading comes from; null gives confidence 0, not detected, no result.
    void setReadingSource(const SoundClassifierReadingSource* readings);

    /// Rate (Hz) of the samples to classify; set before every classification. Non-positive or
    /// non-finite rates make the spectrum and the breathing windows empty.
    void setSampleRate(double hz) { sampleRate_ = float(hz); }
    float sampleRate() const { return sampleRate_; }
    /// Medium and above decide by the fixed rules alone. Low and very low let a fresh, confident
    /// reading of another sound overrule the heuristic rules; very low also asks the primary-band
    /// rule for some snore confidence.
    void setSensitivity(SensitivityLevel level) { sensitivity_ = level; }
    SensitivityLevel sensitivity() const { return sensitivity_; }

    /// Classifies one segment (mono float samples, full scale ±1). averageDB, the capture's meter
    /// value, does not enter the decision: the level is measured from the samples. Appends one
    /// value to the level history and logs every result except the quiet-segment outcomes.
    SegmentClassification classifySegment(const float* samples, std::size_t count, float averageDB);
    SegmentClassification classifySegment(const std::vector<float>& samples, float averageDB);
    /// The same decision, judged with a classifier reading taken earlier by currentEvidence().
    SegmentClassification classifySegment(std::span<const float> samples, const ClassifierEvidence& evidence);
    /// The classifier reading as a classification made now sees it (the reading's thread).
    ClassifierEvidence currentEvidence() const;

    /// Breathing stability from the 2-second loudness envelope; no side effects.
    BreathLabel classifyBreathing(const float* samples, std::size_t count) const;
    BreathLabel classifyBreathing(const std::vector<float>& samples) const;

    /// The level history, oldest first. It carries over from night to night on purpose.
    std::span<const float> energyHistory() const { return history_; }
    /// Appends one value, dropping the oldest beyond kMaxHistorySize.
    void updateHistory(float value);
    /// Rhythm score of the current history, 0…1.
    float computeRhythmicPatternScore() const;
    /// Back to the state of a new engine (empty history, default rate and sensitivity). The app
    /// never calls it between nights; one-off analyses and tests do.
    void reset();

    // The decision steps, pure so they can be checked on their own.
    static SnoreLevel classifySnoreLevelML(float appleConf, float energy);
    static SnoreLevel snoreLevelForDBFS(float dBFS);
    static HeuristicRule matchHeuristicRule(const SegmentFeatures& f, const ClassifierEvidence& e,
                                            SensitivityLevel level = SensitivityLevel::medium);
    /// Whether, at this level, the reading names another sound (not snoring, breathing, silence or
    /// a room's steady noise) confidently enough to overrule a heuristic snoring verdict.
    static bool otherSoundOverrules(const ClassifierEvidence& e, SensitivityLevel level);
    static BreathLabel breathLabelFor(const dsp::EnvelopeStats& envelope);

    // Night metrics: pure functions of their arguments, 32-bit arithmetic.
    /// 100 × the average snore weight (quiet 1, light 2, loud 4, epic 8); 0 when totalMinutes is
    /// not a positive finite number or there are no segments. No upper limit.
    static float computeSnoreScore(const std::vector<SegmentPtr>& segments, float totalMinutes);
    /// 100 × (1 − average instability weight: reduced 0.5, low 1), 0…100; 100 for no segments.
    static float computeBreathFlowScore(const std::vector<SegmentPtr>& segments);
    /// Breathing disturbances per hour, in list order; 0 when totalHours is not positive.
    static float computeBDI(const std::vector<SegmentPtr>& segments, float totalHours);
    /// Sum of the duration, snoring, breathing and continuity points, 10…100.
    static float computeSleepQuality(float totalHours, float snoreScore, float breathFlowScore,
                                     float bdi);

private:
    SegmentFeatures analyse(const float* samples, std::size_t count, float dBFS);
    void spectralRatios(const float* samples, std::size_t count, SegmentFeatures& f);
    SegmentClassification classifyByClassifier(const ClassifierEvidence& e, float dBFS,
                                               SegmentClassification result);
    SegmentClassification classifyByFeatures(const float* samples, std::size_t count,
                                             const ClassifierEvidence& e, float dBFS,
                                             SegmentClassification result);

    Scheduler& scheduler_;
    AppLogger& logger_;
    const SoundClassifierReadingSource* readings_;
    float sampleRate_ = kDefaultSampleRate;
    SensitivityLevel sensitivity_ = SensitivityLevel::medium;
    std::vector<float> history_;
    dsp::PowerSpectrum spectrum_;
};
