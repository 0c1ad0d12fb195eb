/*
 * Drives SoundClassifierService with a classifier that replays prepared results, then checks the
 * published reading, the signals and the log text. In synchronous mode a buffer is handled before
 * analyzeBuffer() returns, so the tests can look at the reading at once; the threaded test has to
 * wait for signals instead. A buffer changes the reading only after a successful startAnalysis()
 * and before stopAnalysis(). Time comes from a hand-moved clock, so result times can be compared
 * exactly.
 */
#include "models/AppLogger.h"
#include "services/SoundClassifierService.h"
#include <gtest/gtest.h>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <deque>

namespace {
// Delivers one scripted result per pushed buffer.
class ScriptedClassifier final : public SoundClassifier {
public:
    // Results still to be delivered, front first; once it is empty, a push adds nothing.
    std::deque<ClassifierResult> script;
    std::vector<double> resets;
    std::vector<std::string_view> knownLabels() const override {
        return {"speech", "snoring", "breathing", "music", "wheeze"};
    }
    // Refuses zero and negative rates, which gives the tests a way to make a start fail.
    bool reset(double rate) override {
        resets.push_back(rate);
        return rate > 0;
    }
    // The samples are ignored, so buffer contents and length have no effect on the result.
    void push(const float*, int, std::vector<ClassifierResult>& out) override {
        if (!script.empty()) {
            out.push_back(script.front());
            script.pop_front();
        }
    }
};

// Builds a result with the items in the order given.
ClassifierResult result(std::initializer_list<Classification> items) {
    ClassifierResult r;
    for (const auto& i : items)
        r.add(i.label, i.confidence);
    return r;
}

class SoundClassifierServiceTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    AppLogger logger{dir.filePath("app_log.txt")};
    ManualScheduler clock{QDateTime(QDate(2024, 3, 1), QTime(23, 0), Qt::UTC)};
    // The unique_ptr handed to the service owns this object; the raw pointer only lets tests fill
    // the script while the service lives. Members are initialised in declaration order, so this,
    // the clock and the logger must stay above the service, which uses all three.
    ScriptedClassifier* scripted = new ScriptedClassifier;
    SoundClassifierService service{std::unique_ptr<SoundClassifier>(scripted),
                                   SoundClassifierService::Mode::Synchronous, clock, &logger};
    float buffer[16] = {};

    // The result is queued before the buffer is pushed, because the push takes it from the script
    // within the same call.
    void feed(const ClassifierResult& r) {
        scripted->script.push_back(r);
        service.analyzeBuffer(buffer, 16, 0);
    }
    // Flushes first so that lines still held by the logger are in the file before it is read.
    QString logText() {
        logger.flush();
        QFile f(logger.logFilePath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};
} // namespace

// Three of the five scripted labels count as snore classes; speech and music appear only in the
// total.
TEST_F(SoundClassifierServiceTest, CreationLogsSnoreClassesAndCount) {
    const QString log = logText();
    EXPECT_TRUE(log.contains(R"(SoundClassifier: Available snore classes: ["snoring", "breathing", "wheeze"])"));
    EXPECT_TRUE(log.contains("SoundClassifier: Total known classifications: 5"));
    EXPECT_TRUE(service.isAvailable());
}

struct CondenseCase {
    // Becomes part of the test's name, so googletest needs it unique and made of letters, digits
    // or underscores.
    const char* name;
    std::vector<Classification> items;
    // The highest confidence among the snore labels, not their sum: snoring 0.25 with breathing
    // 0.28 gives 0.28.
    float snore;
    bool detected;
    const char* top;
    const char* logLine; // empty: no line
};

class CondenseTest : public SoundClassifierServiceTest, public ::testing::WithParamInterface<CondenseCase> {};

TEST_P(CondenseTest, TakesOverResult) {
    const CondenseCase& c = GetParam();
    service.startAnalysis(48000);
    ClassifierResult r;
    for (const auto& i : c.items)
        r.add(i.label, i.confidence);
    // Moves the clock off the start time, so a result stamped with the start would fail the time
    // check below.
    clock.advance(12.5);
    feed(r);
    EXPECT_FLOAT_EQ(service.lastSnoreConfidence(), c.snore);
    EXPECT_EQ(service.isSnoreDetected(), c.detected);
    EXPECT_EQ(service.topLabel(), QString::fromUtf8(c.top));
    EXPECT_EQ(service.lastResultTime(), clock.now());
    const QString log = logText();
    // An empty string begins with its terminator, which is false, so such a case expects no snore
    // line.
    if (*c.logLine)
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.logLine))) << log.toStdString();
    else
        EXPECT_FALSE(log.contains("SoundClassifier: snore=")) << log.toStdString();
}

// Detection turns on somewhere between 0.28 and 0.35. At 0.5 against 0.5 the earlier item stays on
// top, and a NaN neither counts as snoring nor becomes the top label.
INSTANTIATE_TEST_SUITE_P(
    Results, CondenseTest,
    ::testing::Values(
        CondenseCase{"OtherTopSnoreDetected", {{"speech", 0.6f}, {"snoring", 0.35f}}, 0.35f, true, "speech",
                     "SoundClassifier: snore=0.35, top=speech(0.60)"},
        CondenseCase{"BelowDetection", {{"snoring", 0.25f}, {"breathing", 0.28f}}, 0.28f, false, "breathing",
                     "SoundClassifier: snore=0.28, top=breathing(0.28)"},
        CondenseCase{"NoSnoreLabel", {{"speech", 0.9f}, {"music", 0.1f}}, 0.0f, false, "speech", ""},
        CondenseCase{"TieKeepsFirst", {{"music", 0.5f}, {"snoring", 0.5f}}, 0.5f, true, "music",
                     "SoundClassifier: snore=0.50, top=music(0.50)"},
        CondenseCase{"NaNConfidenceIgnored", {{"snoring", std::nanf("")}, {"speech", 0.2f}}, 0.0f, false,
                     "speech", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundClassifierServiceTest, StopResetsValuesButNotTime) {
    service.startAnalysis(22050);
    feed(result({{"snoring", 0.9f}}));
    const QDateTime at = service.lastResultTime();
    // Created after the first result, so it counts only the change made by the stop.
    QSignalSpy spy(&service, &SoundClassifierService::readingChanged);
    // Without this step, a stop that wrongly stamped a new time would go unnoticed.
    clock.advance(3);
    service.stopAnalysis();
    EXPECT_EQ(service.lastSnoreConfidence(), 0.0f);
    EXPECT_FALSE(service.isSnoreDetected());
    EXPECT_EQ(service.reading().lastResultTime, at);
    EXPECT_EQ(spy.count(), 1);
    feed(result({{"snoring", 0.9f}})); // after the stop nothing reaches the classifier
    EXPECT_EQ(service.lastSnoreConfidence(), 0.0f);
}

TEST_F(SoundClassifierServiceTest, StartLogsFormatAndBadRateFailsToAdd) {
    service.startAnalysis(48000);
    // The scripted reset() refuses this rate, and the good start before it must not stay in force.
    service.startAnalysis(0);
    const QString log = logText();
    EXPECT_TRUE(log.contains("SoundClassifier: Started analysis with format <1 ch, 48000 Hz, Float32>"));
    EXPECT_TRUE(log.contains("[ERROR]") && log.contains("SoundClassifier: Failed to add request: "));
    feed(result({{"snoring", 0.9f}}));
    EXPECT_FALSE(service.reading().lastResultTime.isValid()) << "a failed start leaves nothing analysing";
}

// With no classifier, starting and feeding must be harmless: the log gets an error and a warning,
// and no result time is set.
TEST(SoundClassifierServiceUnavailable, StartOnlyWarns) {
    QTemporaryDir dir;
    AppLogger logger(dir.filePath("log.txt"));
    ManualScheduler clock;
    SoundClassifierService service(nullptr, SoundClassifierService::Mode::Synchronous, clock, &logger);
    service.startAnalysis(48000);
    float buffer[8] = {};
    service.analyzeBuffer(buffer, 8, 0);
    logger.flush();
    QFile f(logger.logFilePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(log.contains("[ERROR]") && log.contains("SoundClassifier: Failed to create request: "));
    EXPECT_TRUE(log.contains("[WARN]") && log.contains("SoundClassifier: Not available"));
    EXPECT_FALSE(service.isAvailable());
    EXPECT_FALSE(service.reading().lastResultTime.isValid());
}

// The threaded path: buffers cross to the worker and the reading arrives on the main thread.
TEST(SoundClassifierServiceThreaded, ResultReachesMainThreadFromWorker) {
    QTemporaryDir dir;
    AppLogger logger(dir.filePath("log.txt"));
    ManualScheduler clock;
    auto* scripted = new ScriptedClassifier;
    // Filled before the service exists, so the worker never reads the script while this thread is
    // writing it.
    scripted->script.push_back(result({{"snoring", 0.8f}}));
    SoundClassifierService service(std::unique_ptr<SoundClassifier>(scripted),
                                   SoundClassifierService::Mode::Threaded, clock, &logger);
    service.startAnalysis(16000);
    QSignalSpy spy(&service, &SoundClassifierService::resultTaken);
    std::vector<float> buffer(4096, 0.1f);
    service.analyzeBuffer(buffer.data(), int(buffer.size()), 0);
    // wait() runs this thread's event loop so the worker's result can be delivered, and gives up
    // after 5 s.
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_FLOAT_EQ(service.lastSnoreConfidence(), 0.8f);
    EXPECT_TRUE(service.isSnoreDetected());
    QSignalSpy reset(&service, &SoundClassifierService::readingChanged);
    service.stopAnalysis();
    // In threaded mode the cleared reading also arrives through the event loop, so the value is
    // checked only after this signal.
    ASSERT_TRUE(reset.wait(5000));
    EXPECT_EQ(service.lastSnoreConfidence(), 0.0f);
}
