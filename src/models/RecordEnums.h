#pragma once
// Enumerations stored in the records as raw strings, and the session controller's state.
#include "models/RawEnum.h"

enum class SnoreLevel { silence, noise, quiet, light, loud, epic };
enum class BreathLabel { normal, reduced, low };
enum class RecordingMode { snoreEpisodes, snoreEpisodesAndSounds, snoreOnly, snoreAndSounds };

template <> struct RawValues<SnoreLevel> {
    static constexpr std::array<std::string_view, 6> values{"Silence", "Noise", "Quiet",
                                                            "Light",   "Loud",  "Epic"};
};
template <> struct RawValues<BreathLabel> {
    static constexpr std::array<std::string_view, 3> values{"Normal", "Reduced", "Low"};
};
template <> struct RawValues<RecordingMode> {
    static constexpr std::array<std::string_view, 4> values{
        "Snore Episodes", "Snore Episodes And Sounds", "Snore Only", "Snore And Sounds"};
};

/// quiet, light, loud and epic are snoring; silence and noise are not.
constexpr bool isSnoring(SnoreLevel level) { return level >= SnoreLevel::quiet; }
constexpr bool isEpisodeMode(RecordingMode mode) {
    return mode == RecordingMode::snoreEpisodes || mode == RecordingMode::snoreEpisodesAndSounds;
}

QString localizedName(SnoreLevel level);
QString localizedName(BreathLabel label);
QString localizedName(RecordingMode mode);
QString description(RecordingMode mode);

/// The session controller's state; compared for equality only, never stored.
struct SessionState {
    enum class Kind { idle, countdown, recording, paused, finished };
    Kind kind = Kind::idle;
    double remainingSeconds = 0; ///< only meaningful for countdown

    static SessionState idle() { return {}; }
    static SessionState countdown(double seconds) { return {Kind::countdown, seconds}; }
    static SessionState recording() { return {Kind::recording, 0}; }
    static SessionState paused() { return {Kind::paused, 0}; }
    static SessionState finished() { return {Kind::finished, 0}; }
    bool operator==(const SessionState& other) const {
        return kind == other.kind && (kind != Kind::countdown || remainingSeconds == other.remainingSeconds);
    }
};
