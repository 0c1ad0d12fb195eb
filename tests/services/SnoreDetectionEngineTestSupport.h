#pragma once
// Fixture pieces shared by the engine tests: a settable classifier reading, a hand-moved clock, a
// log in a temporary folder, and generated segments of a chosen level.
#include "services/SnoreDetectionEngine.h"
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <vector>

class FakeReadingSource : public SoundClassifierReadingSource {
public:
    SoundClassifierReading reading() const override { return value; }
    SoundClassifierReading value;
};

class EngineFixture : public ::testing::Test {
protected:
    static constexpr float kRate = 48000;

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        logger = std::make_unique<AppLogger>(dir.filePath("app_log.txt"));
        engine = std::make_unique<SnoreDetectionEngine>(clock, *logger, &readings);
        engine->setSampleRate(kRate);
    }

    /// A reading taken ageSeconds before the engine's "now".
    void setReading(float confidence, bool detected, double ageSeconds) {
        readings.value = {confidence, detected,
                          clock.now().addMSecs(-qint64(std::llround(ageSeconds * 1000))), {}, 0};
    }

    QString logText() {
        logger->flush();
        return logger->readLogs();
    }
    bool logIsEmpty() { return logText() == QStringLiteral("Логи пусты") || logText().isEmpty(); }

    /// count samples of a sine at hz whose RMS gives exactly dBFS.
    static std::vector<float> tone(float dBFS, double hz = 200, std::size_t count = 5 * 48000) {
        const double amplitude = std::sqrt(2.0) * std::pow(10.0, dBFS / 20.0);
        std::vector<float> s(count);
        for (std::size_t n = 0; n < count; ++n)
            s[n] = float(amplitude * std::sin(2 * std::numbers::pi * hz * double(n) / kRate));
        return s;
    }

    /// A 200 Hz tone sounding a quarter of each second (form factor ≈ 2.2), starting at once.
    static std::vector<float> burstyTone(float dBFS) {
        auto s = tone(dBFS + 6.0206f); // a quarter duty cycle loses 6.02 dB of RMS
        for (std::size_t n = 0; n < s.size(); ++n)
            if (n % 48000 >= 12000)
                s[n] = 0;
        return s;
    }

    QTemporaryDir dir;
    ManualScheduler clock{QDateTime(QDate(2026, 1, 10), QTime(23, 0), Qt::UTC)};
    FakeReadingSource readings;
    std::unique_ptr<AppLogger> logger;
    std::unique_ptr<SnoreDetectionEngine> engine;
};
