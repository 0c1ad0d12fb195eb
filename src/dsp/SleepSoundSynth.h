#pragma once
// Sleep-sound loops: 15-second procedural recipes at 22 050 Hz, mono, 32-bit float arithmetic,
// with the last half second cross-faded into the first so the loop has no seam.
#include "dsp/AlarmToneSynth.h"

/// Length of a sleep-sound loop in samples (15.0 s).
inline constexpr std::size_t kSleepSoundLength = 330'750;
/// Length of the loop-seam cross-fade in samples (0.5 s).
inline constexpr std::size_t kSleepSoundSeamLength = 11'025;

/// The raw recipe for a soundscape id ("white_noise", "rain", "forest", "waves", "campfire",
/// "fan"; pink noise for every other id), before the loop seam.
std::vector<float> synthesizeSleepSoundRecipe(std::string_view soundscapeID,
                                              const UnitRandom& random);
/// Cross-fades the last kSleepSoundSeamLength samples into the first ones, in place:
/// x[k] = (k ÷ 11025) x[k] + (1 − k ÷ 11025) x[k + size − 11025]. Shorter buffers are left alone.
void blendSleepSoundSeam(std::vector<float>& samples);
/// The finished loop: recipe plus seam.
std::vector<float> synthesizeSleepSound(std::string_view soundscapeID, const UnitRandom& random);
