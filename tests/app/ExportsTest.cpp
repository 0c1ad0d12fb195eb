#include "app/AppContext.h"
#include "app/Exports.h"
#include "models/ModelContainer.h"
#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

// The backup the settings screen asks for, and the CSV of every night the history's menu asks
// for, are written by a worker through its own reading connection, from what the app last saved.
TEST(Exports, FilesOfEveryNightAreWrittenOffTheMainThread) {
    QTemporaryDir dir;
    auto store = ModelContainer::open(dir.filePath(QStringLiteral("Dormivox.store")));
    ASSERT_TRUE(store);
    store->checkpointInBackground(); // as the app runs it
    QStringList ids;
    for (int i = 0; i < 2; ++i) {
        SleepSession::Fields f;
        f.startDate = QDateTime(QDate(2026, 5, 1 + i), QTime(23, 0), Qt::UTC);
        f.endDate = f.startDate.addSecs(7 * 3600);
        const SessionPtr night = SleepSession::create(f);
        ids << night->id().toString(QUuid::WithoutBraces);
        store->mainContext().insert(night);
    }
    ASSERT_TRUE(store->mainContext().save());
    AppContext context;
    context.mainContext = &store->mainContext();
    AppContext::install(context);

    Exports exports;
    const auto backupHasEveryNight = [&](const QByteArray& json) {
        for (const QString& id : ids)
            EXPECT_TRUE(json.contains(id.toUtf8()) || json.contains(id.toUpper().toUtf8())) << id.toStdString();
    };
    const auto csvHasEveryNight = [](const QByteArray& csv) {
        EXPECT_TRUE(csv.startsWith("Date,StartTime,EndTime,DurationMin,SnoreScore")) << csv.left(80).toStdString();
        EXPECT_EQ(csv.trimmed().count('\n'), 2) << csv.toStdString();
    };
    const struct {
        const char* name;
        bool (Exports::*start)();
        void (Exports::*made)(const QString&);
        std::function<void(const QByteArray&)> check;
    } files[] = {
        {"backup", &Exports::makeBackup, &Exports::backupMade, backupHasEveryNight},
        {"CSV of every night", &Exports::makeAllNightsCSV, &Exports::allNightsCSVMade, csvHasEveryNight},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        QSignalSpy made(&exports, file.made);
        EXPECT_TRUE((exports.*file.start)());
        EXPECT_FALSE((exports.*file.start)()) << "one at a time";
        ASSERT_TRUE(made.wait(20000));
        const QString path = made.at(0).at(0).toString();
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << path.toStdString();
        file.check(written.readAll());
        EXPECT_TRUE((exports.*file.start)()) << "the next one may start";
        ASSERT_TRUE(made.wait(20000));
    }
    AppContext::install({});
}

// Quitting while a backup is restored: the app stops the import before it closes the store. The
// nights stored until then are whole and saved; importing the file again brings the rest.
TEST(Exports, AnAbandonedImportLeavesWholeNightsAndTheNextOneCompletesIt) {
    QTemporaryDir dir;
    auto source = ModelContainer::openInMemory();
    constexpr int kNights = 60;
    for (int i = 0; i < kNights; ++i) {
        SleepSession::Fields f;
        f.startDate = QDateTime(QDate(2026, 1, 1).addDays(i), QTime(23, 0), Qt::UTC);
        const SessionPtr night = SleepSession::create(f);
        for (int s = 0; s < 200; ++s)
            night->addSegment(std::make_shared<SleepSegment>(s * 5.0, SnoreLevel::light, BreathLabel::normal, 40.f));
        source->mainContext().insert(night);
    }
    ASSERT_TRUE(source->mainContext().save());
    AppContext context;
    context.mainContext = &source->mainContext();
    AppContext::install(context);
    Exports exports;
    const QString backup = exports.backup();
    ASSERT_FALSE(backup.isEmpty());

    auto store = ModelContainer::open(dir.filePath(QStringLiteral("Dormivox.store")));
    ASSERT_TRUE(store);
    context.mainContext = &store->mainContext();
    AppContext::install(context);
    QSignalSpy finished(&exports, &Exports::importFinished);
    ASSERT_TRUE(exports.importBackup(QUrl::fromLocalFile(backup)));
    for (int turn = 0; turn < 5; ++turn) // let a few nights in
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    Exports::abandonRunningImport(); // returns although the main thread answers no more
    EXPECT_FALSE(store->mainContext().hasChanges());
    const auto partial = store->mainContext().fetchSessions();
    ASSERT_TRUE(partial);
    for (const auto& night : *partial)
        EXPECT_EQ(night->segments().size(), 200u);
    // The abandoned import reports its end once its worker has handed the result over.
    ASSERT_TRUE(finished.size() == 1 || finished.wait(10000));
    ASSERT_EQ(finished.size(), 1);
    EXPECT_FALSE(exports.busy());

    ASSERT_TRUE(exports.importBackup(QUrl::fromLocalFile(backup)));
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_TRUE(finished.last().at(0).toMap().value(QStringLiteral("ok")).toBool());
    EXPECT_EQ(store->mainContext().fetchCount<SleepSession>(), kNights);
    AppContext::install({});
}
