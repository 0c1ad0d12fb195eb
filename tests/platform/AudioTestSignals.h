#pragma once
// Generated audio for the audio tests: sines, and WAV files written by hand so the reader is
// checked against bytes it did not write itself.
#include <QFile>
#include <QString>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

inline std::vector<float> sine(std::size_t count, double rate, double hz = 440, float amplitude = 0.5f) {
    std::vector<float> out(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = amplitude * float(std::sin(2 * std::numbers::pi * hz * double(i) / rate));
    return out;
}

inline double rmsOf(const std::vector<float>& x) {
    double sum = 0;
    for (float v : x)
        sum += double(v) * v;
    return x.empty() ? 0 : std::sqrt(sum / double(x.size()));
}

/// 16-bit PCM WAV; interleaved holds channels × frames samples in −1…1.
inline bool writeWav16(const QString& path, const std::vector<float>& interleaved, int channels, int rate) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    auto u32 = [&](std::uint32_t v) { file.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { file.write(reinterpret_cast<const char*>(&v), 2); };
    const auto dataBytes = std::uint32_t(interleaved.size() * 2);
    file.write("RIFF");
    u32(36 + dataBytes);
    file.write("WAVEfmt ");
    u32(16);
    u16(1);
    u16(std::uint16_t(channels));
    u32(std::uint32_t(rate));
    u32(std::uint32_t(rate * channels * 2));
    u16(std::uint16_t(channels * 2));
    u16(16);
    file.write("data");
    u32(dataBytes);
    for (float v : interleaved)
        u16(std::uint16_t(std::int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f))));
    return true;
}
