/*
 * Tells whether a value lies in a setting's domain, without clamping or converting it. Enumerated
 * settings are looked up in their RawValues tables, so a case added there is accepted here too.
 */
#include "models/SettingsDomains.h"
#include "models/RecordEnums.h"
#include "models/SettingsEnums.h"
#include <algorithm>
#include <cmath>

namespace SettingsDomain {

namespace {
// Both ends are included: 0 passes as "not given", while negatives, NaN and infinities fail.
bool bodyMeasure(double value, double max) { return std::isfinite(value) && value >= 0 && value <= max; }
} // namespace

bool userWeight(double kg) { return bodyMeasure(kg, kMaxWeightKg); }
bool userHeight(double cm) { return bodyMeasure(cm, kMaxHeightCm); }
bool sensitivityLevel(int raw) { return enumFromRaw<SensitivityLevel>(raw).has_value(); }
bool recordingMode(const QString& raw) { return enumFromRaw<RecordingMode>(raw).has_value(); }
bool colorSkin(const QString& raw) { return enumFromRaw<ColorSkin>(raw).has_value(); }
bool appTheme(const QString& raw) { return enumFromRaw<AppTheme>(raw).has_value(); }

bool storageLimitMB(int megabytes) {
    return std::find(kStorageLimitsMB.begin(), kStorageLimitsMB.end(), megabytes) != kStorageLimitsMB.end();
}

// The remainder counts from 0, which works because the minimum is itself a multiple of the step:
// 45 passes, 47 and 65 fail.
bool screenDimDelay(int seconds) {
    return seconds >= kDimDelayMin && seconds <= kDimDelayMax && seconds % kDimDelayStep == 0;
}

} // namespace SettingsDomain
