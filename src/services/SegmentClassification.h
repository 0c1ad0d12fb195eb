#pragma once
#include "models/RecordEnums.h"

/// The result of classifying one segment.
struct SegmentClassification {
    SnoreLevel snoreLevel = SnoreLevel::silence;
    BreathLabel breathLabel = BreathLabel::normal;
    float energydB = 0; ///< estimated sound-pressure level, dB (dBFS + 95, never below 0)
    bool operator==(const SegmentClassification&) const = default;
};
