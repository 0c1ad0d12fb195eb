#pragma once
// The reproducible signal of tools/classifier_features.py's fixtures, its windows as the training
// script cuts them, and the fixture files' rows.
#include "dsp/AudioFeatures.h"
#include <QFile>
#include <QString>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace featurefixture {

inline std::vector<float> signal(double rate, int count) {
    std::vector<float> out(static_cast<std::size_t>(count));
    std::uint64_t state = 12345;
    for (int n = 0; n < count; ++n) {
        state = (1103515245ULL * state + 12345ULL) % 2147483648ULL;
        const double noise = double(state) / 2147483648.0 - 0.5;
        const double t = n / rate;
        out[std::size_t(n)] = float(0.3 * std::sin(2 * std::numbers::pi * 110 * t) *
                                        (0.5 + 0.5 * std::sin(2 * std::numbers::pi * 0.7 * t)) +
                                    0.1 * noise);
    }
    return out;
}

struct Window {
    long long end;
    double level;
    audiofeatures::WindowVector features;
    std::vector<audiofeatures::FrameVector> frames;
};

/// Every complete 3-s window, 1.5 s apart.
inline std::vector<Window> windows(const std::vector<float>& x, double rate) {
    using namespace audiofeatures;
    FrameAnalyzer analyzer(rate);
    FlutterEnvelope flutter(rate);
    std::vector<FrameVector> frames;
    for (std::size_t s = 0; s + std::size_t(analyzer.length()) <= x.size(); s += std::size_t(analyzer.hop())) {
        frames.push_back(analyzer.analyze(x.data() + s));
        flutter.addTo(frames.back(), (long long)(s + std::size_t(analyzer.length())), x.data(), 0);
    }
    const long long win = std::llround(3.0 * rate), step = std::llround(1.5 * rate);
    WindowScratch scratch;
    std::vector<Window> out;
    for (long long end = win; end <= (long long)x.size(); end += step) {
        std::vector<FrameVector> sel;
        for (std::size_t j = 0; j < frames.size(); ++j) {
            const long long start = (long long)j * analyzer.hop();
            if (start >= end - win && start + analyzer.length() <= end)
                sel.push_back(frames[j]);
        }
        out.push_back({end, windowLevel(sel.data(), int(sel.size()), scratch),
                       windowFeatures(sel.data(), int(sel.size()), rate / analyzer.hop(), scratch), sel});
    }
    return out;
}

/// The windows of the 4.6-s fixture signal at the rate in the first column of a fixture file's rows,
/// as the training scripts cut them when they write the file.
inline std::vector<Window> windowsFor(const std::vector<std::vector<double>>& rows) {
    if (rows.empty() || rows[0].empty())
        return {};
    const double rate = rows[0][0];
    return windows(signal(rate, int(rate * 4.6)), rate);
}

/// The numbers of each row of a fixture file under tests/data (comments skipped).
inline std::vector<std::vector<double>> rows(const QString& name) {
    QFile file(QStringLiteral(DORMIVOX_TEST_DATA_DIR "/") + name);
    std::vector<std::vector<double>> out;
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        std::vector<double> row;
        for (const QString& v : QString::fromUtf8(line).split(' ', Qt::SkipEmptyParts))
            row.push_back(v.toDouble());
        out.push_back(row);
    }
    return out;
}

} // namespace featurefixture
