/*
 * Grades audio one segment at a time as silence, noise or a snoring level, and turns a finished
 * night's segments into scores. Level and breathing are measured first; a fresh, confident
 * classifier reading then decides alone, and otherwise spectrum, waveform shape and rhythm are
 * matched against ordered rules. Each classification appends exactly one value to the level
 * history that the rhythm score reads, so a verdict can depend on the segments before it. Sample
 * rate and sensitivity must be set beforehand. The night metrics use none of this state, only
 * their arguments.
 */
#include "services/SnoreDetectionEngine.h"
#include "dsp/BandEnergy.h"
#include "dsp/FormFactor.h"
#include "dsp/Levels.h"
#include "dsp/RhythmScore.h"
#include "services/DecimalFormat.h"
#include "services/SnoringClassifier.h"
#include "services/SoundClassifierService.h"
#include <algorithm>
#include <array>
#include <cmath>

namespace {
// Quiet segments: at or below the silence ceiling nothing is analysed; up to the quiet ceiling
// only a confident classifier reading can still call the segment snoring.
constexpr float kSilenceCeilingDBFS = -90.0f;
constexpr float kQuietCeilingDBFS = -80.0f;
constexpr float kNoiseFloorDBFS = -85.0f; ///< quiet segments above it are "noise"

constexpr float kClassifierLedConfidence = 0.35f; ///< detected reading decides on its own
constexpr float kFusionConfidence = 0.2f;         ///< reading that backs up the waveform evidence
constexpr float kFusionPrimaryRatio = 0.25f;
constexpr float kFusionFormFactor = 1.4f;
constexpr float kPrimaryRatio = 0.35f;
constexpr float kPrimaryFormFactorMin = 1.5f;
constexpr float kPrimaryFormFactorMax = 5.0f; ///< above it the segment is clicks, not snoring
constexpr float kRhythmCombinedRatio = 0.25f;
constexpr float kRhythmScore = 0.5f;
constexpr float kRhythmFormFactor = 1.3f;

constexpr float kLowBandMinHz = 100.0f, kLowBandMaxHz = 400.0f;
constexpr float kMiddleBandMinHz = 400.0f, kMiddleBandMaxHz = 1000.0f;
constexpr float kMiddleBandWeight = 0.5f;

// Heuristic loudness bands (dBFS, exclusive lower edges).
constexpr float kEpicDBFS = -45.0f, kLoudDBFS = -55.0f, kLightDBFS = -65.0f;
// The classifier-led level table: a confident reading lifts a segment one band from a little lower.
constexpr float kConfidentEpicDBFS = -50.0f, kConfidentEpic = 0.85f;
constexpr float kConfidentLoudDBFS = -60.0f, kConfidentLoud = 0.75f;
constexpr float kClassifierLightDBFS = -63.0f;
constexpr float kConfidentLightDBFS = -68.0f, kConfidentLight = 0.6f;

// Lower sensitivity levels, chosen on the classifier's training recordings only: the confidence of
// another sound that overrules a heuristic snoring verdict, and at very low the snore confidence the
// primary-band rule also needs. The classifier reports breathing as snoring up to its breathing
// ceiling, so very low asks for more than breathing: a quiet room's breathing and the breath-like
// sounds it resembles were most of what very low still called snoring.
constexpr float kLowOtherSound = 0.9f;
constexpr float kVeryLowOtherSound = 0.7f;
constexpr float kVeryLowPrimarySnore = SnoringClassifier::kBreathingCeiling;

constexpr std::size_t kMinBreathingWindows = 3;
constexpr float kLowBreathingCV = 1.5f, kReducedBreathingCV = 0.8f;
constexpr float kLowBreathingRatio = 0.1f, kReducedBreathingRatio = 0.3f;

// Names the matched rule together with the values it tested, so a logged verdict can be checked
// against the thresholds. The empty text for none is not logged, because classifyByFeatures
// returns before asking for it.
QString ruleReason(HeuristicRule rule, const SegmentFeatures& f, const ClassifierEvidence& e) {
    switch (rule) {
    case HeuristicRule::fusion:
        return printfText("apple+heuristic(%.0f%%)", double(e.confidence * 100.0f));
    case HeuristicRule::primaryBand:
        return printfText("heuristic_primary(pr=%.2f,ff=%.1f)", double(f.primaryRatio),
                          double(f.formFactor));
    case HeuristicRule::rhythm:
        return printfText("heuristic_rhythm(cr=%.2f,rh=%.2f)", double(f.combinedRatio()),
                          double(f.rhythmScore));
    case HeuristicRule::none:
        break;
    }
    return {};
}

QString snoreLine(const QString& reason, float dBFS, float spl, SnoreLevel level) {
    // The UTF-8 copy of the reason is a temporary that lives until the end of the full expression,
    // so its pointer stays valid for the whole formatting call.
    return printfText("Classify: SNORE (%s) energy=%.1fdBFS, spl≈%.0fdB → ",
                      reason.toUtf8().constData(), double(dBFS), double(spl)) +
           rawValue(level);
}

QString overruledLine(const QString& reason, const ClassifierEvidence& e, SensitivityLevel level,
                      float dBFS, float spl) {
    return printfText("Classify: noise (heard %s(%.0f%%) at sensitivity %d, overrules %s) "
                      "energy=%.1fdBFS, spl≈%.0fdB",
                      e.heard.toUtf8().constData(), double(e.heardConfidence) * 100.0,
                      rawValue(level), reason.toUtf8().constData(), double(dBFS), double(spl));
}

QString noiseLine(const SegmentFeatures& f, const ClassifierEvidence& e, float spl) {
    return printfText("Classify: noise (apple=%.2f, primary=%.2f, form=%.2f, rhythm=%.2f, "
                      "spl≈%.0f)",
                      double(e.confidence), double(f.primaryRatio), double(f.formFactor),
                      double(f.rhythmScore), double(spl));
}

// Stored strings that name no case weigh nothing and count as steady breathing.
template <typename E> std::optional<E> caseOf(const QString& raw) {
    const auto& values = RawValues<E>::values;
    // The position in the table becomes the enumerator, so the strings must stand in the order of
    // the enum's cases, numbered from 0 without gaps.
    for (std::size_t i = 0; i < values.size(); ++i)
        if (raw == QLatin1String(values[i].data(), qsizetype(values[i].size())))
            return static_cast<E>(i);
    return std::nullopt;
}

float snoreWeight(const SegmentPtr& segment) {
    // Indexed by the enumerator's number: a new or reordered level needs its weight moved here
    // too, or the lookup reads the wrong entry or runs past the end.
    static constexpr std::array<float, 6> kWeights{0, 0, 1, 2, 4, 8}; // by SnoreLevel
    const auto level = segment ? caseOf<SnoreLevel>(segment->snoreLevel()) : std::nullopt;
    return level ? kWeights[std::size_t(*level)] : 0.0f;
}

BreathLabel breathLabelOf(const SegmentPtr& segment) {
    // A null segment is treated like an unreadable label and counts as steady breathing, so gaps
    // in the list add no instability.
    const auto label = segment ? caseOf<BreathLabel>(segment->breathLabelRaw()) : std::nullopt;
    return label.value_or(BreathLabel::normal);
}

float instabilityWeight(BreathLabel label) {
    switch (label) {
    case BreathLabel::reduced:
        return 0.5f;
    case BreathLabel::low:
        return 1.0f;
    case BreathLabel::normal:
        break;
    }
    return 0.0f;
}

// Scores only a change for the worse. Normal to reduced gives 0.5 and a step into low gives 1,
// while staying at a label or recovering, low to reduced included, gives 0. Normal, reduced, low
// therefore adds up to 1.5, but normal straight to low only to 1.
float disturbance(BreathLabel previous, BreathLabel label) {
    if (label == BreathLabel::low && previous != BreathLabel::low)
        return 1.0f;
    if (label == BreathLabel::reduced && previous == BreathLabel::normal)
        return 0.5f;
    return 0.0f;
}

// Points for hours slept, best at 7 to 9 with both ends included. Exactly 6 gives 20 and exactly
// 10 gives 15; under 5, over 10 and NaN all fall through to 5.
float durationPoints(float h) {
    if (h >= 7 && h <= 9)
        return 25;
    if (h >= 6 && h < 7)
        return 20;
    if (h > 9 && h <= 10)
        return 15;
    if (h >= 5 && h < 6)
        return 10;
    return 5;
}

// Written so that a NaN fails every test and falls into the lowest band.
float snoringPoints(float s) {
    return s <= 10 ? 30 : s <= 25 ? 20 : s <= 50 ? 10 : 0;
}
float breathingPoints(float b) {
    return b >= 90 ? 25 : b >= 70 ? 15 : 5;
}
// The edges differ from the bands above: exactly 5 disturbances per hour already drops to 10
// points, while exactly 15 still earns them.
float continuityPoints(float d) {
    return d < 5 ? 20 : d <= 15 ? 10 : 0;
}

// The platform classifier may be missing: this reading never counts as fresh.
class NoClassifierReading : public SoundClassifierReadingSource {
public:
    SoundClassifierReading reading() const override { return {}; }
};
// Stands in for a null source, so readings_ can be dereferenced without a check.
const NoClassifierReading kNoClassifier;
} // namespace

SnoreDetectionEngine& SnoreDetectionEngine::shared() {
    static SnoreDetectionEngine engine;
    return engine;
}

SnoreDetectionEngine::SnoreDetectionEngine(Scheduler& scheduler, AppLogger& logger,
                                           const SoundClassifierReadingSource* readings)
    : scheduler_(scheduler), logger_(logger), readings_(readings ? readings : &kNoClassifier) {
    // One place more than the limit, because updateHistory appends before it drops the oldest; the
    // buffer then never has to reallocate.
    history_.reserve(kMaxHistorySize + 1);
}

void SnoreDetectionEngine::setReadingSource(const SoundClassifierReadingSource* readings) {
    readings_ = readings ? readings : &kNoClassifier;
}

SegmentClassification SnoreDetectionEngine::classifySegment(const std::vector<float>& samples,
                                                            float averageDB) {
    return classifySegment(samples.data(), samples.size(), averageDB);
}

SegmentClassification SnoreDetectionEngine::classifySegment(const float* samples, std::size_t count,
                                                            float) {
    // A null pointer becomes an empty segment whatever the count says. The classifier is read at
    // the moment of the call, so this overload belongs on the reading's thread.
    return classifySegment(std::span<const float>(samples, samples ? count : 0), currentEvidence());
}

SegmentClassification SnoreDetectionEngine::classifySegment(std::span<const float> segment,
                                                            const ClassifierEvidence& evidence) {
    const float* samples = segment.data();
    const std::size_t count = segment.size();
    const float dBFS = dsp::levelDBFS(samples, count);
    // Breathing is judged before any early return, so even silent segments carry a label. The
    // level starts as silence, and the later paths replace only that.
    const SegmentClassification result{SnoreLevel::silence, classifyBreathing(samples, count),
                                       dsp::splFromDBFS(dBFS)};
    if (dBFS <= kSilenceCeilingDBFS) {
        // Quiet outcomes store 0 instead of the measured level, yet they still store something:
        // the history has to advance one place per segment.
        updateHistory(0);
        return result;
    }
    // Tested before the quiet ceiling, so a faint segment can still be snoring: at -82 dBFS a
    // fresh, detected reading of 0.5 yields the quiet snore level, whereas without it the segment
    // would be noise.
    if (evidence.fresh && evidence.detected && evidence.confidence > kClassifierLedConfidence)
        return classifyByClassifier(evidence, dBFS, result);
    if (dBFS <= kQuietCeilingDBFS) {
        updateHistory(0);
        // Between the two ceilings the noise floor decides: -83 dBFS is noise, -87 dBFS is
        // silence.
        return {dBFS > kNoiseFloorDBFS ? SnoreLevel::noise : SnoreLevel::silence,
                result.breathLabel, result.energydB};
    }
    return classifyByFeatures(samples, count, evidence, dBFS, result);
}

// Takes the classifier's word that this is snoring and uses the level only to grade it. No
// spectrum is computed, but the real level goes into the history so that later rhythm scores
// include this segment.
SegmentClassification SnoreDetectionEngine::classifyByClassifier(const ClassifierEvidence& e,
                                                                 float dBFS,
                                                                 SegmentClassification result) {
    result.snoreLevel = classifySnoreLevelML(e.confidence, dBFS);
    updateHistory(dBFS);
    const QString reason = printfText("apple_ml(%.0f%%)", double(e.confidence * 100.0f));
    logger_.info(snoreLine(reason, dBFS, result.energydB, result.snoreLevel));
    return result;
}

SegmentClassification SnoreDetectionEngine::classifyByFeatures(const float* samples,
                                                               std::size_t count,
                                                               const ClassifierEvidence& e,
                                                               float dBFS,
                                                               SegmentClassification result) {
    // Has to run before the rules are matched, and it also records the level in the history.
    // Segments that end up as noise below therefore count towards later rhythm scores too.
    const SegmentFeatures features = analyse(samples, count, dBFS);
    const HeuristicRule rule = matchHeuristicRule(features, e, sensitivity_);
    if (rule == HeuristicRule::none) {
        logger_.info(noiseLine(features, e, result.energydB));
        result.snoreLevel = SnoreLevel::noise;
        return result;
    }
    // Reached only once a rule has matched, so another sound can cancel a heuristic verdict but
    // not one led by the classifier, which returned earlier.
    if (otherSoundOverrules(e, sensitivity_)) {
        logger_.info(overruledLine(ruleReason(rule, features, e), e, sensitivity_, dBFS, result.energydB));
        result.snoreLevel = SnoreLevel::noise;
        return result;
    }
    result.snoreLevel = snoreLevelForDBFS(dBFS);
    logger_.info(
        snoreLine(ruleReason(rule, features, e), dBFS, result.energydB, result.snoreLevel));
    return result;
}

ClassifierEvidence SnoreDetectionEngine::currentEvidence() const {
    const SoundClassifierReading reading = readings_->reading();
    ClassifierEvidence evidence;
    evidence.confidence = dsp::finiteOr0(reading.lastSnoreConfidence);
    evidence.detected = reading.isSnoreDetected;
    evidence.heard = reading.topLabel;
    evidence.heardConfidence = dsp::finiteOr0(reading.topConfidence);
    // An invalid time is the distant past: never fresh.
    if (reading.lastResultTime.isValid()) {
        const double ageSeconds = double(reading.lastResultTime.msecsTo(scheduler_.now())) / 1000.0;
        // The limit is exclusive: a result 7.9 seconds old still counts, one of exactly 8 seconds
        // no longer does. A stale reading keeps its values, so users of the evidence must test
        // fresh themselves.
        evidence.fresh = ageSeconds < kReadingFreshSeconds;
    }
    return evidence;
}

// The current segment joins the history before the rhythm is judged, so it is part of it.
SegmentFeatures SnoreDetectionEngine::analyse(const float* samples, std::size_t count, float dBFS) {
    SegmentFeatures f;
    f.dBFS = dBFS;
    spectralRatios(samples, count, f);
    f.formFactor = dsp::formFactor(samples, count);
    updateHistory(dBFS);
    f.rhythmScore = computeRhythmicPatternScore();
    return f;
}

void SnoreDetectionEngine::spectralRatios(const float* samples, std::size_t count,
                                          SegmentFeatures& f) {
    // The negated comparison also catches NaN. Returning leaves both ratios at 0, which rules out
    // the primary-band and rhythm rules; fusion can still match on the form factor.
    if (!(sampleRate_ > 0) || !std::isfinite(sampleRate_))
        return;
    const std::span<const float> spectrum = spectrum_.compute(samples, count);
    const float total = dsp::totalPower(spectrum);
    // A non-finite total (samples far outside full scale) carries no usable shares.
    if (!(total > 0) || !std::isfinite(total))
        return;
    const float low = dsp::bandEnergy(spectrum, sampleRate_, kLowBandMinHz, kLowBandMaxHz);
    const float middle = dsp::bandEnergy(spectrum, sampleRate_, kMiddleBandMinHz, kMiddleBandMaxHz);
    f.primaryRatio = low / total;
    // The middle band counts half: with 20% of the power in the low band and 30% in the middle
    // one, the ratios are 0.2 and 0.15, and the combined ratio is 0.35.
    f.secondaryRatio = kMiddleBandWeight * middle / total;
}

BreathLabel SnoreDetectionEngine::classifyBreathing(const std::vector<float>& samples) const {
    return classifyBreathing(samples.data(), samples.size());
}

BreathLabel SnoreDetectionEngine::classifyBreathing(const float* samples, std::size_t count) const {
    return breathLabelFor(dsp::breathingEnvelope(samples, count, sampleRate_));
}

BreathLabel SnoreDetectionEngine::breathLabelFor(const dsp::EnvelopeStats& envelope) {
    if (envelope.windowCount < kMinBreathingWindows)
        return BreathLabel::normal;
    const float cv = envelope.coefficientOfVariation();
    // Without any loudness the ratio means nothing; only the variation can speak.
    const bool hasLevel = envelope.maxRms > 0;
    const float ratio = envelope.minToMaxRatio();
    // The stricter limits come first, because whatever passes them passes the reduced limits as
    // well. A minimum-to-maximum ratio of 0.05 is low and 0.2 is reduced; a variation of 1.0 is
    // reduced even when the ratio is 0.5.
    if (cv > kLowBreathingCV || (hasLevel && ratio < kLowBreathingRatio))
        return BreathLabel::low;
    if (cv > kReducedBreathingCV || (hasLevel && ratio < kReducedBreathingRatio))
        return BreathLabel::reduced;
    return BreathLabel::normal;
}

void SnoreDetectionEngine::updateHistory(float value) {
    history_.push_back(value);
    if (history_.size() > kMaxHistorySize)
        history_.erase(history_.begin());
}

float SnoreDetectionEngine::computeRhythmicPatternScore() const {
    return dsp::rhythmicPatternScore(history_);
}

void SnoreDetectionEngine::reset() {
    // Only the history, rate and sensitivity go back; the attached reading source stays in use.
    history_.clear();
    sampleRate_ = kDefaultSampleRate;
    sensitivity_ = SensitivityLevel::medium;
}

// Each band opens by loudness alone or by a lower loudness plus confidence. At -48 dBFS a
// confidence of 0.9 gives epic and 0.8 gives loud; at -58 dBFS 0.8 gives loud and 0.7 light. The
// lowest answer is quiet, since snoring is already settled here.
SnoreLevel SnoreDetectionEngine::classifySnoreLevelML(float appleConf, float energy) {
    if (energy > kEpicDBFS || (energy > kConfidentEpicDBFS && appleConf > kConfidentEpic))
        return SnoreLevel::epic;
    if (energy > kLoudDBFS || (energy > kConfidentLoudDBFS && appleConf > kConfidentLoud))
        return SnoreLevel::loud;
    if (energy > kClassifierLightDBFS || (appleConf > kConfidentLight && energy > kConfidentLightDBFS))
        return SnoreLevel::light;
    return SnoreLevel::quiet;
}

// Edges belong to the band below: exactly -45 dBFS is loud. This table is not the classifier's
// without its confidence: -64 dBFS is light here, but quiet there at a confidence of 0.5.
SnoreLevel SnoreDetectionEngine::snoreLevelForDBFS(float dBFS) {
    if (dBFS > kEpicDBFS)
        return SnoreLevel::epic;
    if (dBFS > kLoudDBFS)
        return SnoreLevel::loud;
    if (dBFS > kLightDBFS)
        return SnoreLevel::light;
    return SnoreLevel::quiet;
}

HeuristicRule SnoreDetectionEngine::matchHeuristicRule(const SegmentFeatures& f,
                                                       const ClassifierEvidence& e,
                                                       SensitivityLevel level) {
    // A modest reading needs just one modest waveform sign. Confidence 0.25 with a low-band ratio
    // of 0.3 and a form factor of 1.2 matches here, though the same waveform would fail both rules
    // below.
    if (e.fresh && e.confidence > kFusionConfidence &&
        (f.primaryRatio > kFusionPrimaryRatio || f.formFactor > kFusionFormFactor))
        return HeuristicRule::fusion;
    // True at every level except very low, and asked for by the primary-band rule alone; fusion
    // and rhythm do not look at the sensitivity.
    const bool snoreHeard = level != SensitivityLevel::veryLow ||
                            (e.fresh && e.confidence > kVeryLowPrimarySnore);
    if (f.primaryRatio > kPrimaryRatio && f.formFactor > kPrimaryFormFactorMin &&
        f.formFactor < kPrimaryFormFactorMax && snoreHeard)
        return HeuristicRule::primaryBand;
    if (f.combinedRatio() > kRhythmCombinedRatio && f.rhythmScore > kRhythmScore &&
        f.formFactor > kRhythmFormFactor)
        return HeuristicRule::rhythm;
    return HeuristicRule::none;
}

bool SnoreDetectionEngine::otherSoundOverrules(const ClassifierEvidence& e, SensitivityLevel level) {
    // A fresh "speech" reading of 0.8 overrules at very low, where more than 0.7 is needed, but
    // not at low, which needs more than 0.9.
    const float needed = level == SensitivityLevel::veryLow ? kVeryLowOtherSound
                       : level == SensitivityLevel::low     ? kLowOtherSound
                                                            : 2.0f; // never: confidences are at most 1
    // A room's steady "noise" (a fan, rain) is heard over snoring rather than instead of it: snoring
    // beside a fan often reads as noise first, and overruling it there lost snoring at no gain.
    const bool other = !e.heard.isEmpty() && e.heard != QLatin1String("silence") &&
                       e.heard != QLatin1String("noise") &&
                       !SoundClassifierService::snoreIdentifiers().contains(e.heard);
    return e.fresh && other && e.heardConfidence > needed;
}

float SnoreDetectionEngine::computeSnoreScore(const std::vector<SegmentPtr>& segments,
                                              float totalMinutes) {
    if (!(totalMinutes > 0) || !std::isfinite(totalMinutes) || segments.empty())
        return 0;
    // All segments share the time equally, so the minutes cancel out and the average weight
    // remains. Silence, quiet, loud and epic over 20 minutes: 5 minutes each, 5 × (0 + 1 + 4 + 8)
    // = 65, 65 / 20 × 100 = 325.
    const float share = totalMinutes / float(segments.size()); // minutes per segment
    float sum = 0;
    for (const SegmentPtr& segment : segments)
        sum += share * snoreWeight(segment);
    return sum / totalMinutes * 100.0f;
}

float SnoreDetectionEngine::computeBreathFlowScore(const std::vector<SegmentPtr>& segments) {
    if (segments.empty())
        return 100;
    float unstable = 0;
    // Ten segments with two reduced and one low add up to 2, which gives a score of 80.
    for (const SegmentPtr& segment : segments)
        unstable += instabilityWeight(breathLabelOf(segment));
    return std::clamp((1.0f - unstable / float(segments.size())) * 100.0f, 0.0f, 100.0f);
}

float SnoreDetectionEngine::computeBDI(const std::vector<SegmentPtr>& segments, float totalHours) {
    if (!(totalHours > 0))
        return 0;
    float events = 0;
    // Starting from normal means a night that opens with low breathing counts as one event.
    // Reduced, low, low, normal, low over 2 hours gives 0.5 + 1 + 0 + 0 + 1 = 2.5 events, or 1.25
    // per hour.
    BreathLabel previous = BreathLabel::normal;
    for (const SegmentPtr& segment : segments) {
        const BreathLabel label = breathLabelOf(segment);
        events += disturbance(previous, label);
        previous = label;
    }
    return events / totalHours;
}

float SnoreDetectionEngine::computeSleepQuality(float totalHours, float snoreScore,
                                                float breathFlowScore, float bdi) {
    // Eight hours, a snore score of 8, a breath flow of 80 and 6 disturbances per hour give 25 +
    // 30 + 15 + 10 = 80.
    const float sum = durationPoints(totalHours) + snoringPoints(snoreScore) +
                      breathingPoints(breathFlowScore) + continuityPoints(bdi);
    return std::clamp(sum, 0.0f, 100.0f);
}
