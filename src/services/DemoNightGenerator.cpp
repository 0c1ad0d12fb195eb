/*
 * Synthesizes a night's sound sample by sample from a seed and can stream it into a WAV file. The
 * constructor first plans the whole night: snoring bouts, then the other sounds placed around
 * them. After that generate() calls sample() once per frame, which starts a new breath when the
 * last one has run out and adds up room noise, breathing, snoring and other sounds. Planning and
 * synthesis draw from the same random state, so adding, removing or reordering a draw changes
 * everything that follows it. Filter states, phases and cursors carry over from one sample to the
 * next, so time must move forward without gaps.
 */
#include "services/DemoNightGenerator.h"
#include "platform/AtomicFile.h"
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <cmath>
#include <numbers>
#include <numeric>

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kMeanBoutSeconds = 240;

double dbToAmplitude(double db) { return std::pow(10.0, db / 20.0); }

/// One-pole low-pass coefficient for a cut-off in Hz.
float lowPassCoefficient(double cutoff, double rate) {
    // The result is the fraction of the remaining distance a filter state moves towards its input
    // per sample. 120 Hz at 48000 Hz gives 1 − exp(−0.0157), about 0.0156. Deriving it from the
    // rate keeps the cut-off the same at other sample rates.
    return float(1.0 - std::exp(-kTwoPi * cutoff / rate));
}

// Stretches one seed into the generator's four state words. Successive calls return different
// values, so the words can't all be zero, a state the generator in uniform() could not leave; seed
// 0 therefore works too.
std::uint64_t splitMix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

/// Smooth bump over u in 0…1, zero outside.
double bump(double u) { return u <= 0 || u >= 1 ? 0.0 : std::sin(std::numbers::pi * u); }

} // namespace

// A rate below 1 is raised to 1 and negative hours count as none, which gives an empty night.
// rate_ is declared before the members computed from it and so is set first; keep that order.
// Eight hours at 48000 Hz make 1,382,400,000 frames.
DemoNightGenerator::DemoNightGenerator(const DemoNightOptions& options)
    : rate_(std::max(1, options.sampleRate)),
      totalFrames_(std::int64_t(std::llround(std::max(0.0, options.hours) * 3600.0 * rate_))),
      aRoom_(lowPassCoefficient(120, rate_)), aHissLow_(lowPassCoefficient(1800, rate_)),
      aHissHigh_(lowPassCoefficient(250, rate_)), aSnore_(lowPassCoefficient(2500, rate_)), aFlowMean_(lowPassCoefficient(15, rate_)), aExhale_(lowPassCoefficient(400, rate_)),
      aCoughLow_(lowPassCoefficient(3000, rate_)), aCoughHigh_(lowPassCoefficient(300, rate_)) {
    std::uint64_t state = options.seed;
    for (auto& word : rng_)
        word = splitMix64(state);
    const double seconds = double(totalFrames_) / rate_;
    // Bouts must be planned first, because planOtherSounds() looks for places outside them.
    planNight(seconds, std::clamp(options.snoringShare, 0.0, 1.0));
    planOtherSounds(seconds);
    events_ = bouts_;
    events_.insert(events_.end(), sounds_.begin(), sounds_.end());
    std::sort(events_.begin(), events_.end(),
              [](const DemoNightEvent& a, const DemoNightEvent& b) { return a.start < b.start; });
    // With start and length both 0, the test at the top of sample() is already true at t = 0.
    breath_.length = 0; // the first sample starts a breath
}

// One step of xoshiro256**. The output is computed from rng_[1] before the state is mixed, and the
// order of the XORs matters since each uses words changed by the ones before.
double DemoNightGenerator::uniform(double lo, double hi) {
    const std::uint64_t result = rotl(rng_[1] * 5, 7) * 9;
    const std::uint64_t t = rng_[1] << 17;
    rng_[2] ^= rng_[0];
    rng_[3] ^= rng_[1];
    rng_[1] ^= rng_[2];
    rng_[0] ^= rng_[3];
    rng_[2] ^= t;
    rng_[3] = rotl(rng_[3], 45);
    // The top 53 bits, as many as a double holds exactly, are scaled by 2^-53 to a fraction from 0
    // up to but not including 1.
    return lo + (hi - lo) * double(result >> 11) * 0x1.0p-53;
}

float DemoNightGenerator::noise() { return float(uniform(-1, 1)); }

// Snoring time is split into bouts of random length and the rest into random gaps, so the share
// is exact while the intervals stay irregular.
void DemoNightGenerator::planNight(double seconds, double share) {
    const double snoreTotal = share * seconds;
    // Under 5 s of snoring in total, the night gets no bouts and no random numbers are drawn here.
    if (snoreTotal < 5)
        return;
    const int bouts = std::max(1, int(std::lround(snoreTotal / kMeanBoutSeconds)));
    // One gap more than bouts: one before the first, one after the last and one between each pair.
    std::vector<double> lengths(bouts), gaps(bouts + 1);
    for (double& w : lengths)
        w = uniform(0.4, 1.6);
    for (double& w : gaps)
        w = uniform(0.3, 1.7);
    const double lengthSum = std::accumulate(lengths.begin(), lengths.end(), 0.0);
    const double gapSum = std::accumulate(gaps.begin(), gaps.end(), 0.0);
    double t = gaps[0] / gapSum * (seconds - snoreTotal);
    for (int i = 0; i < bouts; ++i) {
        // Dividing by the sum turns random weights into shares of the exact total. With 480 s of
        // snoring there are two bouts, and weights 0.6 and 1.0 give them 180 s and 300 s.
        const double length = lengths[i] / lengthSum * snoreTotal;
        bouts_.push_back({DemoNightEvent::Kind::snoring, t, length});
        // The range −60 to −38 dB is an amplitude of 0.001 to about 0.0126. Gain and flutter rate
        // are pushed together with the bout, since snoringAt() reads all three vectors with one
        // index.
        boutGain_.push_back(dbToAmplitude(uniform(-60, -38)));
        boutF0_.push_back(uniform(30, 150));
        t += length + gaps[i + 1] / gapSum * (seconds - snoreTotal);
    }
}

void DemoNightGenerator::planOtherSounds(double seconds) {
    if (seconds < 10)
        return;
    // About three sounds every two hours, so 12 in an eight-hour night, and at least three in a
    // short one.
    const int count = std::max(3, int(std::lround(seconds / 3600.0 * 1.5)));
    for (int i = 0; i < count; ++i) {
        // Relies on snoring being the enum's first value: 1 + i % 3 then cycles through cough,
        // door and speech. A new kind or another order needs a change here.
        const auto kind = DemoNightEvent::Kind(1 + i % 3);
        const double length = kind == DemoNightEvent::Kind::speech ? uniform(1.5, 3.0)
                            : kind == DemoNightEvent::Kind::cough  ? 1.2 : 1.0;
        double start = 0;
        // Tries up to 20 random places for one that touches no bout. If a night is too full of
        // snoring, the last try is kept and the sound falls into a bout. Other sounds are not
        // considered.
        for (int attempt = 0; attempt < 20; ++attempt) {
            start = uniform(0, std::max(0.0, seconds - length));
            const bool clear = std::none_of(bouts_.begin(), bouts_.end(), [&](const auto& b) {
                return start < b.start + b.duration && b.start < start + length;
            });
            if (clear)
                break;
        }
        sounds_.push_back({kind, start, length});
    }
    // The forward-moving cursor in otherSound() needs the sounds in order of start.
    std::sort(sounds_.begin(), sounds_.end(),
              [](const auto& a, const auto& b) { return a.start < b.start; });
}

// The cursor skips bouts that have ended and doesn't go back, so calls must come with rising
// times. A bout's end is exclusive. On false, *gain and *f0 are left as they were.
bool DemoNightGenerator::snoringAt(double t, double* gain, double* f0) {
    std::size_t i = boutCursor_;
    while (i < bouts_.size() && bouts_[i].start + bouts_[i].duration <= t)
        ++i;
    boutCursor_ = i;
    if (i >= bouts_.size() || t < bouts_[i].start)
        return false;
    *gain = boutGain_[i];
    *f0 = boutF0_[i];
    return true;
}

// Fixes all of a breath's properties at its start. Snoring is decided here too, so a breath begun
// inside a bout snores on past the bout's end, and a bout that opens mid-breath is first heard
// with the next one. Outside bouts gain and f0 stay 0, yet the same number of values is drawn.
void DemoNightGenerator::nextBreath(double t) {
    double gain = 0, f0 = 0;
    breath_.start = t;
    breath_.snoring = snoringAt(t, &gain, &f0);
    breath_.length = breath_.snoring ? uniform(3, 5) : uniform(3.5, 5.5);
    // At most 3 s, the shortest snoring breath, so the burst fits inside its cycle.
    breath_.burst = uniform(1.8, 3.0);
    breath_.f0 = f0 * uniform(0.85, 1.15);
    breath_.glide = uniform(-0.25, 0.15);
    breath_.gain = gain * uniform(0.6, 1.4);
    breath_.openness = uniform(4, 10);
    breath_.turbulence = uniform(0.05, 0.3);
    // The tract's resonances move a little with every breath (mouth, tongue, head position).
    setResonator(0, uniform(200, 450), uniform(60, 150));
    setResonator(1, uniform(800, 1500), uniform(150, 350));
    setResonator(2, uniform(2200, 3200), uniform(300, 600));
}

// Sets up a two-pole resonator: the bandwidth gives the pole radius (100 Hz at 48000 Hz is about
// 0.9935), the frequency its angle. y1 and y2 are left alone, so a ringing resonance carries over
// into the next breath without a jump.
void DemoNightGenerator::setResonator(int i, double hz, double bandwidth) {
    Resonator& r = tract_[i];
    const double radius = std::exp(-std::numbers::pi * bandwidth / rate_);
    // The cap keeps the resonance below half the sample rate when the rate is low.
    const double c = std::cos(kTwoPi * std::min(hz, 0.45 * rate_) / rate_);
    r.a1 = 2 * radius * c;
    r.a2 = -radius * radius;
    // 2c² − 1 is the cosine of the doubled angle. This factor makes the gain 1 at the centre
    // frequency, so narrow and wide resonances come out equally strong there.
    r.gain = (1 - radius) * std::sqrt(1 - 2 * radius * (2 * c * c - 1) + radius * radius);
}

// Time comes from the absolute frame number rather than from added steps, so it doesn't drift and
// the block size has no effect on the samples. Returns 0 once the night is used up.
std::size_t DemoNightGenerator::generate(float* out, std::size_t maxFrames) {
    const std::size_t n = std::size_t(std::min<std::int64_t>(std::int64_t(maxFrames), totalFrames_ - position_));
    for (std::size_t i = 0; i < n; ++i)
        out[i] = sample(double(position_ + std::int64_t(i)) / rate_);
    position_ += std::int64_t(n);
    return n;
}

float DemoNightGenerator::sample(double t) {
    if (t >= breath_.start + breath_.length)
        nextBreath(t);
    // Room: a low rumble and a faint hiss, about −96 dBFS; breathing peaks near −86 dBFS, so a
    // quiet stretch of the night reads as silence or noise.
    static constexpr float kRumbleGain = 3.0e-4f, kHissGain = 8.0e-6f, kBreathGain = 3.5e-4f;
    static constexpr double kSnorerBreath = 2.0; ///< relative to the snore's amplitude
    // This one value feeds the hiss, the breath and the snorer's rushing air; the rumble draws its
    // own.
    const float white = noise();
    room_ += aRoom_ * (noise() - room_);
    float s = kRumbleGain * room_ + kHissGain * white;
    // Breath: band-limited hiss, louder on the inhalation than on the exhalation.
    hissLow_ += aHissLow_ * (white - hissLow_);
    // Subtracting the 250 Hz low-pass from the 1800 Hz one leaves the band between them.
    hissHigh_ += aHissHigh_ * (hissLow_ - hissHigh_);
    const double u = (t - breath_.start) / breath_.length;
    // Inhalation fills 0 to 0.4 of the cycle, exhalation 0.45 to 0.85 at 0.6 of the height, and
    // the rest is a pause. At u = 0.2 the envelope is 1, at u = 0.65 it is 0.6.
    const double envelope = bump(u / 0.4) + 0.6 * bump((u - 0.45) / 0.4);
    s += float(kBreathGain * envelope) * (hissLow_ - hissHigh_);
    if (breath_.snoring) {
        // A snorer breathes audibly between the snores: low, rushing air on the whole breath.
        exhale_ += aExhale_ * (white - exhale_);
        // The added 0.3 keeps some air audible in the pauses too.
        s += float(breath_.gain * kSnorerBreath * (0.3 + envelope)) * exhale_;
        if (t - breath_.start < breath_.burst)
            s += snoreSample(t);
    }
    if (!sounds_.empty())
        s += otherSound(t);
    return s;
}

// How strongly each of the tract's three resonances (low, middle, high) sounds: a real snore's
// spectrum stays strong up to 2–3 kHz.
constexpr double kTractWeight[3] = {1.0, 2.0, 1.5};

// Airflow through a fluttering soft palate: the opening pulses at the flutter rate (20–150 Hz, with
// jitter and a glide over the breath), the flow carries turbulence, and the tract's resonances
// colour it. The inhalation swells quickly and fades more slowly.
float DemoNightGenerator::snoreSample(double t) {
    const double u = (t - breath_.start) / breath_.burst;
    // Both branches meet at 1 when u = 0.25, and the second reaches 0 at u = 1, so the burst
    // starts and ends without a click.
    const double envelope = u < 0.25 ? std::sin(std::numbers::pi * 2 * u) : std::pow(bump(0.5 + (u - 0.25) / 1.5), 1.5);
    // The glide is centred on the burst: −0.25 runs from 1.125 to 0.875 times f0. Noise adds up to
    // 4 % of jitter.
    const double rate = breath_.f0 * (1.0 + breath_.glide * (u - 0.5)) * (1.0 + 0.04 * noise());
    // Summing small steps keeps the phase continuous while the rate changes; computing it from t
    // would make it jump.
    phase_ += rate / rate_;
    phase_ -= std::floor(phase_);
    // A higher openness narrows the pulse: a quarter into the cycle, 0.5 becomes 0.06 with
    // exponent 4 and 0.001 with 10.
    const double opening = std::pow(0.5 - 0.5 * std::cos(kTwoPi * phase_), breath_.openness);
    snoreNoise_ += aSnore_ * (noise() - snoreNoise_);
    const double flow = opening * (1.0 + breath_.turbulence * snoreNoise_) + 0.02 * snoreNoise_;
    // The palate's slap as it closes: the flow's rate of change, which carries the harmonics far up
    // into the tract's resonances, as in a real snore's spectrum.
    const double slap = (flow - lastFlow_) * rate_ / (kTwoPi * std::max(rate, 1.0));
    lastFlow_ = flow;
    double voiced = 0;
    for (int i = 0; i < 3; ++i) {
        Resonator& r = tract_[i];
        // y needs both old states, so it is computed before they are shifted.
        const double y = r.gain * slap + r.a1 * r.y1 + r.a2 * r.y2;
        r.y2 = r.y1;
        r.y1 = y;
        voiced += y * kTractWeight[i];
    }
    // The flow's pulses are nearly all positive; taking off their slow mean removes the constant
    // offset.
    flowMean_ += aFlowMean_ * (flow - flowMean_);
    return float(breath_.gain * envelope * 4.0 * (voiced + 0.5 * (flow - flowMean_)));
}

// Plays one sound at a time. If two overlap, the earlier runs to its end and the later is then
// joined partway through.
float DemoNightGenerator::otherSound(double t) {
    while (soundCursor_ < sounds_.size() &&
           sounds_[soundCursor_].start + sounds_[soundCursor_].duration <= t)
        ++soundCursor_;
    if (soundCursor_ >= sounds_.size() || t < sounds_[soundCursor_].start)
        return 0;
    const DemoNightEvent& e = sounds_[soundCursor_];
    const double local = t - e.start;
    switch (e.kind) {
    case DemoNightEvent::Kind::cough:
        return coughSample(local);
    case DemoNightEvent::Kind::door:
        return doorSample(local);
    case DemoNightEvent::Kind::speech:
        return speechSample(local);
    case DemoNightEvent::Kind::snoring:
        break;
    }
    return 0;
}

// Two explosive bursts of band-limited noise.
float DemoNightGenerator::coughSample(double local) {
    // The second burst restarts at 0.45 s. The last factor of the envelope starts at 0, so each
    // burst rises over a few milliseconds before it decays.
    const double p = local < 0.45 ? local : local - 0.45;
    const double envelope = std::exp(-p * 10) * (1 - std::exp(-p * 200));
    coughLow_ += aCoughLow_ * (noise() - coughLow_);
    coughHigh_ += aCoughHigh_ * (coughLow_ - coughHigh_);
    return float(0.12 * envelope) * (coughLow_ - coughHigh_);
}

// A low thump with a click, and the latch half a second later.
float DemoNightGenerator::doorSample(double local) {
    const double thump = 0.06 * std::exp(-local * 8) * std::sin(kTwoPi * 70 * local);
    const double click = 0.08 * std::exp(-local * 300) +
                         (local >= 0.5 ? 0.04 * std::exp(-(local - 0.5) * 400) : 0.0);
    return float(thump + click * noise());
}

// Syllables of a buzzing glottal source through three vowel formants.
float DemoNightGenerator::speechSample(double local) {
    static constexpr double kVowels[3][3] = {{700, 1200, 2600}, {300, 2300, 3000}, {350, 800, 2300}};
    // Syllables last 0.25 s: local = 0.6 is 2.4 syllables, so the third vowel at 0.4 of its
    // length.
    const int syllable = int(local / 0.25);
    const double within = local / 0.25 - syllable;
    // The pitch swings between 120 and 160 Hz, and the wrapped phase makes a sawtooth from −1 to
    // 1.
    glottalPhase_ += (140 + 20 * std::sin(kTwoPi * 0.7 * local)) / rate_;
    glottalPhase_ -= std::floor(glottalPhase_);
    const double source = 2 * glottalPhase_ - 1;
    const double r = std::exp(-std::numbers::pi * 100.0 / rate_);
    double sum = 0;
    for (int f = 0; f < 3; ++f) {
        const double c = std::cos(kTwoPi * kVowels[syllable % 3][f] / rate_);
        const double gain = (1 - r) * std::sqrt(1 - 2 * r * (2 * c * c - 1) + r * r);
        const double y = gain * source + 2 * r * c * formant_[f][0] - r * r * formant_[f][1];
        formant_[f][1] = formant_[f][0];
        formant_[f][0] = y;
        sum += y / (f + 1);
    }
    // Dividing by 0.8 leaves the last fifth of each syllable silent, which separates the
    // syllables.
    return float(0.02 * bump(within / 0.8) * sum);
}

// error must not be null; it is written on failure alone.
bool writeDemoNightWav(const QString& path, const DemoNightOptions& options, QString* error) {
    DemoNightGenerator generator(options);
    const std::uint64_t dataBytes = std::uint64_t(generator.totalFrames()) * 2;
    // The header stores 36 + dataBytes in 32 bits. At 48000 Hz the limit is about 12.4 hours.
    if (dataBytes > 0xFFFFFFFFULL - 36) {
        *error = QStringLiteral("the night is too long for a WAV file");
        return false;
    }
    AtomicFile file(path);
    if (!file.open()) {
        *error = file.errorString();
        return false;
    }
    // The frame count is known beforehand, so the final sizes go in first and the file is written
    // straight through.
    QByteArray header(44, '\0');
    char* h = header.data();
    const auto put32 = [&](int at, std::uint32_t v) { qToLittleEndian<std::uint32_t>(v, h + at); };
    const auto put16 = [&](int at, std::uint16_t v) { qToLittleEndian<std::uint16_t>(v, h + at); };
    std::memcpy(h, "RIFF", 4);
    put32(4, std::uint32_t(36 + dataBytes));
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1); // PCM
    put16(22, 1); // mono
    put32(24, std::uint32_t(generator.sampleRate()));
    put32(28, std::uint32_t(generator.sampleRate()) * 2);
    put16(32, 2);
    put16(34, 16);
    std::memcpy(h + 36, "data", 4);
    put32(40, std::uint32_t(dataBytes));
    bool ok = file.write(header) == header.size();
    std::vector<float> block(1 << 16);
    QByteArray pcm(qsizetype(block.size() * 2), '\0');
    while (ok) {
        const std::size_t n = generator.generate(block.data(), block.size());
        if (n == 0)
            break;
        for (std::size_t i = 0; i < n; ++i) {
            // Values outside ±1 would overflow 16 bits. Full scale becomes 32767 or −32767.
            const float clamped = std::clamp(block[i], -1.0f, 1.0f);
            qToLittleEndian<std::int16_t>(std::int16_t(std::lrint(clamped * 32767.0f)), pcm.data() + 2 * i);
        }
        ok = file.write(pcm.constData(), qint64(n * 2)) == qint64(n * 2);
    }
    // The error text is taken before cancel(), so nothing cancel() does can alter it.
    if (!ok || !file.commit()) {
        *error = file.errorString();
        file.cancel();
        return false;
    }
    return true;
}
