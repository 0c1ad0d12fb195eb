#include "app/AppContext.h"
#include "app/AudioFileBrowser.h"
#include "app/HeldThreadPool.h"
#include "app/SettingsController.h"
#include "models/AppPaths.h"
#include "models/ModelContainer.h"
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

// Deleting night audio can mean thousands of files: the calls return at once and the folders go
// on a worker; the screens learn when they are gone.
namespace {
class BackgroundDeletionTest : public ::testing::Test {
protected:
    void SetUp() override {
        setDocumentsDirectory(dir.path());
        AppContext context;
        context.mainContext = &store->mainContext();
        AppContext::install(context);
    }
    void TearDown() override {
        AppContext::install({});
        setDocumentsDirectory({});
    }

    QString folder(const QUuid& night) const {
        return dir.filePath("AudioSessions/" + night.toString(QUuid::WithoutBraces).toUpper());
    }
    bool clipExists(const SessionPtr& night) const {
        return QFile::exists(folder(night->id()) + "/clip_0.m4a");
    }
    /// A stored night on this day of May 2026 with one clip record and its file.
    SessionPtr nightWithClip(int day, int bytes = 4096) {
        SleepSession::Fields f;
        f.startDate = QDateTime(QDate(2026, 5, day), QTime(23, 0), Qt::UTC);
        f.endDate = f.startDate.addSecs(7 * 3600);
        const SessionPtr night = SleepSession::create(f);
        const QString relative =
            "AudioSessions/" + QDir(folder(night->id())).dirName() + "/clip_0.m4a";
        night->addAudioSample(
            std::make_shared<AudioSample>(0, 5, relative, SnoreLevel::loud, true));
        store->mainContext().insert(night);
        EXPECT_TRUE(store->mainContext().save());
        QDir().mkpath(folder(night->id()));
        QFile file(dir.filePath(relative));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(bytes, 'a'));
        return night;
    }

    QTemporaryDir dir;
    std::unique_ptr<ModelContainer> store = ModelContainer::openInMemory();
};
} // namespace

TEST_F(BackgroundDeletionTest, OldAudioGoesOnAWorkerAfterTheRecordsAreDetached) {
    const SessionPtr oldest = nightWithClip(1), middle = nightWithClip(2);
    const SessionPtr newest = nightWithClip(3, 1048576);
    SettingsController settings;
    QSignalSpy deleted(&settings, &SettingsController::oldAudioDeleted);
    QSignalSpy storage(&settings, &SettingsController::storageChanged);
    {
        HeldThreadPool held;
        settings.cleanupOldAudio();
        EXPECT_TRUE(settings.cleaningUp());
        EXPECT_TRUE(oldest->audioSamples().empty());
        EXPECT_TRUE(middle->audioSamples().empty());
        EXPECT_EQ(newest->audioSamples().size(), 1u);
        EXPECT_FALSE(store->mainContext().hasChanges()) << "saved at once";
        EXPECT_TRUE(clipExists(oldest)) << "the files are the worker's";
        settings.cleanupOldAudio(); // a second press while it runs
    }
    ASSERT_TRUE(deleted.wait(20000));
    EXPECT_EQ(deleted.at(0).at(0).toInt(), 2);
    EXPECT_FALSE(settings.cleaningUp());
    EXPECT_FALSE(QDir(folder(oldest->id())).exists());
    EXPECT_FALSE(QDir(folder(middle->id())).exists());
    EXPECT_TRUE(clipExists(newest));
    ASSERT_TRUE(QTest::qWaitFor([&] { return settings.storageUsedMB() == 1.0; }, 20000))
        << "measured again after the deletion: " << settings.storageUsedMB();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(deleted.size(), 1) << "the second press started nothing";
}

// Quitting while the folders go: the worker holds only paths, so the controller and the store may
// be gone by the time it ends.
TEST_F(BackgroundDeletionTest, TheCleanUpOutlivesItsControllerAndTheStore) {
    const QUuid oldest = nightWithClip(1)->id();
    nightWithClip(2);
    {
        HeldThreadPool held;
        auto settings = std::make_unique<SettingsController>();
        settings->cleanupOldAudio();
        settings.reset();
        AppContext::install({});
        store.reset();
    }
    QCoreApplication::processEvents(); // the answer finds no controller
    EXPECT_FALSE(QDir(folder(oldest)).exists());
}

TEST_F(BackgroundDeletionTest, DeleteAllRemovesTheTreeOnAWorkerThenListsWhatIsLeft) {
    nightWithClip(1);
    const SessionPtr other = nightWithClip(2);
    AudioFileBrowser browser;
    browser.loadFiles();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !browser.loading(); }, 20000));
    ASSERT_EQ(browser.sessions().size(), 2);
    {
        HeldThreadPool held;
        browser.deleteAllAudio();
        EXPECT_TRUE(browser.loading());
        EXPECT_TRUE(clipExists(other)) << "the tree is the worker's";
        browser.deleteAllAudio(); // a second press while it runs
        browser.loadFiles();      // and the view asking for a listing
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !browser.loading(); }, 20000));
    EXPECT_FALSE(QDir(dir.filePath("AudioSessions")).exists());
    EXPECT_TRUE(browser.sessions().isEmpty());
}
