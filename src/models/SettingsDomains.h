#pragma once
// The values each user-editable setting can take: the raw values the app knows and the ranges its
// screens offer. A value from outside (a backup file) is applied only when it lies in its domain.
#include <QString>
#include <array>

namespace SettingsDomain {

/// The storage-limit picker's choices in megabytes, in picker order; 0 means unlimited.
inline constexpr std::array<int, 7> kStorageLimitsMB{500, 1024, 2048, 3072, 4096, 5120, 0};
/// The screen-dim stepper: from 5 to 60 seconds in steps of 5.
inline constexpr int kDimDelayMin = 5, kDimDelayMax = 60, kDimDelayStep = 5;
/// Body measurements: 0 means not given; anything else must be a plausible body.
inline constexpr double kMaxWeightKg = 700, kMaxHeightCm = 300;

bool userWeight(double kg);
bool userHeight(double cm);
bool sensitivityLevel(int raw);
bool recordingMode(const QString& raw);
bool storageLimitMB(int megabytes);
bool colorSkin(const QString& raw);
bool appTheme(const QString& raw);
bool screenDimDelay(int seconds);

} // namespace SettingsDomain
