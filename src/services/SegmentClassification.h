#pragma once
#include "models/RecordEnums.h"
#include <vector>

/// The result of classifying one segment.
struct SegmentClassification {
    SnoreLevel snoreLevel = SnoreLevel::silence;
    BreathLabel breathLabel = BreathLabel::normal;
    float energydB = 0; ///< estimated sound-pressure level, dB (dBFS + 95, never below 0)
    bool operator==(const SegmentClassification&) const = default;
};

/// One segment as the capture handed it over.
struct CapturedSegment {
    std::vector<float> samples; ///< mono, full scale ±1
    double sampleRate = 0;      ///< Hz
    double elapsed = 0;         ///< recording time when it was handed over, seconds
};
