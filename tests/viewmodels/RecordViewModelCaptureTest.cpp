// The night controller over the real capture service and clip writer: what the capture still
// holds when the night stops reaches the stored night.
#include "NightFakes.h"
#include "models/AppPaths.h"
#include "models/ModelContainer.h"
#include "platform/AudioInputPush.h"
#include "viewmodels/NightPortAdapters.h"
#include "viewmodels/RecordViewModel.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace {
// A 4000-frame buffer lasts 0.25 s at this rate, so the twenty of one segment are 80000 frames or
// 5 s, the clip length the tests below expect.
constexpr double kRate = 16000; // twenty 4000-frame buffers per segment

// The recording mode as the settings store it, and the length in seconds of each clip the night
// must hold once two loud segments are in.
struct StopCase {
    const char* mode;
    std::vector<float> storedDurations;
};

// Member order carries the lifetimes: the service uses the scheduler and the logger, the adapter
// refers to the service, and the controller points at them all. Being declared last, the
// controller is destroyed first.
class RealCaptureNight : public ::testing::Test {
protected:
    RealCaptureNight()
        : settings(std::make_unique<QSettings>(dir.filePath("s.ini"), QSettings::IniFormat)),
          logger(dir.filePath("app_log.txt")), scheduler(QDateTime(QDate(2025, 3, 12), QTime(23, 0))),
          container(ModelContainer::openInMemory()) {
        setDocumentsDirectory(dir.path());
    }
    // The documents directory is set through a free function and would outlast the fixture, so it
    // is reset before the temporary folder goes.
    ~RealCaptureNight() override { setDocumentsDirectory({}); }

    // Needs a started capture, since input is null until the service has asked for its device. The
    // samples are constant because the level comes from the analyzer's script, not from the sound.
    void deliverSegment() {
        const std::vector<float> buffer(4000, 0.2f);
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(input->deliver(buffer));
    }

    QTemporaryDir dir;
    AppSettings settings;
    AppLogger logger;
    ManualScheduler scheduler;
    std::unique_ptr<ModelContainer> container;
    // Not owned: the service holds the device. Declared before the service so that this null
    // initialiser cannot overwrite what the factory lambda stores.
    PushAudioInput* input = nullptr;
    AudioRecordingService service{[this] {
                                      auto push = std::make_unique<PushAudioInput>(kRate);
                                      // The raw pointer has to be taken before the return moves
                                      // ownership to the service.
                                      input = push.get();
                                      return push;
                                  },
                                  nullptr, scheduler, logger};
    CaptureAdapter capture{service};
    FakeAnalyzer analyzer;
    FakeSleepSound sound;
    FakeAlarm alarm;
    FakeScreen screen;
    RecordViewModel vm{{&capture, &analyzer, &sound, &alarm, &screen, &settings, &logger, &scheduler}};
};

class StopWithAQueuedSegment : public RealCaptureNight, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopWithAQueuedSegment, KeepsThatSegmentsAudio) {
    settings.setRecordingMode(GetParam().mode);
    // One level per segment, used up in the order the segments are classified.
    analyzer.script = {SnoreLevel::loud, SnoreLevel::loud};
    vm.setup(&container->mainContext());
    vm.startSession();
    ASSERT_EQ(vm.sessionState(), SessionState::recording());
    scheduler.advance(5);
    deliverSegment(); // on this thread: processed at once
    scheduler.advance(5);
    // The thread is joined at once, but its hand-over waits in this thread's event queue. No event
    // loop runs here, so the count below is still 1 and the stop itself must take the second
    // segment in.
    std::thread audio([this] { deliverSegment(); }); // queued for this thread
    audio.join();
    ASSERT_EQ(vm.segments().size(), 1u);
    vm.stopSession();
    // A clip is linked to the night after its write, so the store is read only when the writer is
    // done.
    service.audioWriter().waitForIdle();
    EXPECT_FALSE(vm.isWritingAudio());

    const auto nights = container->mainContext().fetchSessions().value();
    ASSERT_EQ(nights.size(), 1u);
    EXPECT_EQ(nights[0]->segments().size(), 2u);
    std::vector<float> durations;
    for (const auto& clip : nights[0]->audioSamples()) {
        durations.push_back(clip->duration());
        EXPECT_TRUE(QFile::exists(*clip->fileURL())) << clip->filePath().toStdString();
    }
    // Comparing the whole list checks the number of clips along with their lengths.
    EXPECT_EQ(durations, GetParam().storedDurations);
}

// Two adjoining 5 s segments make one episode of 10 s, while the per-segment mode keeps two clips
// of 5 s.
INSTANTIATE_TEST_SUITE_P(Modes, StopWithAQueuedSegment,
                         ::testing::Values(StopCase{"Snore Episodes", {10.f}},
                                           StopCase{"Snore Only", {5.f, 5.f}}));
// The clip of the last segment is still being encoded when the app quits, or the episode it
// belongs to is still open: the quit's save has its audio.
class QuitDuringANight : public RealCaptureNight, public ::testing::WithParamInterface<const char*> {};

TEST_P(QuitDuringANight, SavesTheAudioOfTheLastSegment) {
    settings.setRecordingMode(GetParam());
    analyzer.script = {SnoreLevel::loud};
    vm.setup(&container->mainContext());
    vm.startSession();
    scheduler.advance(5);
    deliverSegment();
    // Nothing here waits for the writer, so this call has to close an open episode, wait for the
    // encoding and save before it returns.
    vm.saveBeforeQuit();

    const auto nights = container->mainContext().fetchSessions().value();
    ASSERT_EQ(nights.size(), 1u);
    ASSERT_EQ(nights[0]->audioSamples().size(), 1u);
    EXPECT_TRUE(QFile::exists(*nights[0]->audioSamples()[0]->fileURL()));
    EXPECT_FLOAT_EQ(nights[0]->audioSamples()[0]->duration(), 5.f);
    EXPECT_FALSE(vm.isWritingAudio());
    EXPECT_EQ(vm.sessionState(), SessionState::recording()) << "the quit's save leaves the night running";
}

INSTANTIATE_TEST_SUITE_P(Modes, QuitDuringANight, ::testing::Values("Snore Only", "Snore Episodes"));

// The microphone is lost mid-night: the night ends there with what was recorded, and the log says
// why, as a recording that ran out would end.
TEST_F(RealCaptureNight, AnInputThatFailsEndsTheNightWithWhatWasRecorded) {
    settings.setRecordingMode("Snore Only");
    analyzer.script = {SnoreLevel::loud};
    vm.setup(&container->mainContext());
    vm.startSession();
    scheduler.advance(5);
    deliverSegment();
    // Raised on this thread, and the state is read straight after it, so the night must already
    // have ended when this returns.
    input->fail(QStringLiteral("the audio input device failed"));

    EXPECT_EQ(vm.sessionState(), SessionState::finished());
    EXPECT_TRUE(vm.showResults());
    EXPECT_FALSE(service.isRecording());
    service.audioWriter().waitForIdle();
    const auto nights = container->mainContext().fetchSessions().value();
    ASSERT_EQ(nights.size(), 1u);
    EXPECT_EQ(nights[0]->segments().size(), 1u);
    EXPECT_EQ(nights[0]->audioSamples().size(), 1u);
    logger.flush();
    QFile log(dir.filePath("app_log.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains("[ERROR] [") && text.contains("] Error while recording: the audio input device failed\n"));
    // indexOf gives -1 for absent text: a missing stop line fails here, and a missing error line
    // is caught by the check above.
    EXPECT_LT(text.indexOf("Error while recording"), text.indexOf("Recording stopped. File: none"));
}
} // namespace
