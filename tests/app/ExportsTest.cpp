/*
 * Makes a real backup of a two-night store through Exports, checks that both ids reach the file,
 * and that a second request is refused until the first backup is announced.
 */
#include "app/AppContext.h"
#include "app/Exports.h"
#include "models/ModelContainer.h"
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The backup the settings screen asks for is written by a worker through its own reading
// connection, from what the app last saved.
TEST(Exports, BackupOfAFileStoreIsWrittenOffTheMainThread) {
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
    // Needed before makeBackup(): inserts not yet committed are invisible to another connection.
    ASSERT_TRUE(store->mainContext().save());
    AppContext context;
    context.mainContext = &store->mainContext();
    AppContext::install(context);

    Exports exports;
    // Connected before the request, so the signal cannot be missed.
    QSignalSpy made(&exports, &Exports::backupMade);
    EXPECT_TRUE(exports.makeBackup());
    EXPECT_FALSE(exports.makeBackup()) << "one backup at a time";
    ASSERT_TRUE(made.wait(20000));
    const QString path = made.at(0).at(0).toString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray json = file.readAll();
    // Either letter case of the id is accepted.
    for (const QString& id : ids)
        EXPECT_TRUE(json.contains(id.toUtf8()) || json.contains(id.toUpper().toUtf8())) << id.toStdString();
    EXPECT_TRUE(exports.makeBackup()) << "the next one may start";
    // Waits for the second backup too, so that it is done before the context is withdrawn and the
    // store closes.
    ASSERT_TRUE(made.wait(20000));
    // The installed context points into the local store, so it is cleared before that goes away.
    AppContext::install({});
}
