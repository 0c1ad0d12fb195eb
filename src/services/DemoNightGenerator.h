#pragma once
// A synthetic night for trying Dormivox without a recording, and for tests and benchmarks: quiet
// room noise, breathing, snoring bouts at irregular intervals (airflow through a soft palate
// fluttering at 30–150 Hz and a resonant tract, in inhalation bursts of 1.8–3 s every 3–5 s, each
// breath a little different), and a few other sounds
// (coughs, a door, speech-like bursts). The same options always give the same samples.
//
// Streaming: generate() hands out the night in pieces, so an 8-hour night never sits in memory.
#include <QString>
#include <cstdint>
#include <vector>

struct DemoNightOptions {
    double hours = 8;          ///< length of the night
    std::uint64_t seed = 1;    ///< same seed, same night
    double snoringShare = 0.25; ///< share of the night spent in snoring bouts, 0…1
    int sampleRate = 48000;    ///< Hz
};

/// One stretch of the night's plan, in seconds from the start.
struct DemoNightEvent {
    enum class Kind { snoring, cough, door, speech };
    Kind kind;
    double start;
    double duration;
};

class DemoNightGenerator {
public:
    explicit DemoNightGenerator(const DemoNightOptions& options);

    std::int64_t totalFrames() const { return totalFrames_; }
    std::int64_t position() const { return position_; }
    int sampleRate() const { return rate_; }
    /// The snoring bouts and other sounds, in time order.
    const std::vector<DemoNightEvent>& events() const { return events_; }

    /// Writes the next min(maxFrames, frames left) samples (mono, −1…1); returns how many.
    std::size_t generate(float* out, std::size_t maxFrames);

private:
    struct Breath {
        double start = 0;   ///< s
        double length = 4;  ///< s, one breathing cycle
        double burst = 1;   ///< s, inhalation snore at the start of the cycle (snoring only)
        double f0 = 80;     ///< Hz, palate flutter rate
        double glide = 0;   ///< relative change of the flutter rate over the burst
        double gain = 0;    ///< snore amplitude
        double openness = 3; ///< sharpness of the flutter's airflow pulses
        double turbulence = 1; ///< noise riding on the airflow
        bool snoring = false;
    };
    struct Resonator {
        double a1 = 0, a2 = 0, gain = 0, y1 = 0, y2 = 0;
    };

    void planNight(double seconds, double share);
    void planOtherSounds(double seconds);
    void nextBreath(double t);
    void setResonator(int i, double hz, double bandwidth);
    bool snoringAt(double t, double* boutGain, double* boutF0);
    float sample(double t);
    float snoreSample(double t);
    float otherSound(double t);
    float coughSample(double local);
    float doorSample(double local);
    float speechSample(double local);

    double uniform(double lo, double hi);
    float noise(); ///< white, −1…1

    int rate_;
    std::int64_t totalFrames_;
    std::int64_t position_ = 0;
    std::uint64_t rng_[4];
    std::vector<DemoNightEvent> events_;
    std::vector<DemoNightEvent> bouts_;  ///< the snoring bouts alone, in time order
    std::vector<DemoNightEvent> sounds_; ///< the other sounds alone, in time order
    std::vector<double> boutGain_;       ///< per snoring bout
    std::vector<double> boutF0_;
    std::size_t boutCursor_ = 0;         ///< first bout that has not ended yet
    std::size_t soundCursor_ = 0;
    Breath breath_;
    Resonator tract_[3];
    double phase_ = 0; ///< flutter cycle, 0…1
    double flowMean_ = 0; ///< the airflow's slow mean, taken off what reaches the microphone
    // One-pole low-pass coefficients and states.
    float aRoom_, aHissLow_, aHissHigh_, aSnore_, aFlowMean_, aExhale_, aCoughLow_, aCoughHigh_;
    double lastFlow_ = 0; ///< the airflow one sample ago
    float room_ = 0, exhale_ = 0, hissLow_ = 0, hissHigh_ = 0, snoreNoise_ = 0, coughLow_ = 0, coughHigh_ = 0;
    double formant_[3][2] = {}; ///< speech resonator states (y1, y2)
    double glottalPhase_ = 0;
};

/// Writes the night as a 16-bit PCM mono WAV file, streaming, under a temporary name that is
/// renamed into place when complete. False with *error (naming the reason) on failure.
bool writeDemoNightWav(const QString& path, const DemoNightOptions& options, QString* error);
