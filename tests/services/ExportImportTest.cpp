// Importing backups that are damaged, hostile or merely unusual.
#include "ExportTestSupport.h"
#include "models/ModelContainer.h"
#include "services/ExportService.h"
#include <sqlite3.h>

namespace {
const char* const kNight = R"({"id": "16FD2706-8BAF-433B-82EB-8C7FADA847DA",
                               "startDate": "2025-03-10T23:00:00Z"})";

class ExportImportTest : public ExportTestBase {
protected:
    bool import(const QByteArray& content) {
        QFile file(path("backup.json"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        return service_.importFullBackup(file.fileName());
    }
    qint64 nights() { return context().fetchCount<SleepSession>().value_or(-1); }
    ModelContext& context() { return store_->mainContext(); }
    SessionPtr night(const char* id) {
        const auto all = context().fetchSessions();
        for (const auto& n : all.value_or(std::vector<SessionPtr>{}))
            if (n->id() == QUuid::fromString(QLatin1String(id)))
                return n;
        return nullptr;
    }

    std::unique_ptr<ModelContainer> store_ = ModelContainer::openInMemory();
    ExportService service_{settings_, &store_->mainContext(), dir_.path()};
};

struct BadCase {
    const char* name;
    QByteArray content;
    bool result;
    int nights;
    int sensitivity; // after import; 3 is the default
};

TEST_F(ExportImportTest, DamagedAndHostileFiles) {
    const QByteArray night(kNight);
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    const BadCase cases[] = {
        {"not json", "sessions: none", false, 0, 3},
        {"empty file", "", false, 0, 3},
        {"truncated", R"({"settings": {"sensitivityLevel": 5}, "sessions": [)" + night, false, 0, 3},
        {"top-level array", "[" + night + "]", false, 0, 3},
        {"top-level string", R"("sessions")", false, 0, 3},
        {"trailing garbage", "{} x", false, 0, 3},
        {"NUL before garbage", QByteArray("{}\0 x", 5), false, 0, 3},
        {"NaN literal", R"({"settings": {"userWeight": NaN}})", false, 0, 3},
        {"number beyond double", R"({"settings": {"sensitivityLevel": 5}, "x": 1e400})", false, 0, 3},
        {"invalid UTF-8", "{\"settings\": {\"appTheme\": \"\xff\"}}", false, 0, 3},
        {"deep junk, unclosed", QByteArray(100000, '['), false, 0, 3},
        {"deep junk in unknown member", R"({"junk": )" + deep + R"(, "sessions": [)" + night + "]}", true, 1, 3},
        {"deep junk inside a night", R"({"sessions": [{"id": "16FD2706-8BAF-433B-82EB-8C7FADA847DA", "startDate": "2025-03-10T23:00:00Z", "x": )" + deep + "}]}", true, 1, 3},
        {"sessions with a non-object", R"({"settings": {"sensitivityLevel": 5}, "sessions": [)" + night + ", 7]}", true, 0, 5},
        {"sessions not an array", R"({"sessions": )" + night + "}", true, 0, 3},
        {"settings of wrong types", R"({"settings": {"sensitivityLevel": "5", "userWeight": true}})", true, 0, 3},
        {"integer setting as fraction", R"({"settings": {"sensitivityLevel": 3.5}})", true, 0, 3},
        {"integer setting beyond int", R"({"settings": {"sensitivityLevel": 1e300}})", true, 0, 3},
        {"integer setting", R"({"settings": {"sensitivityLevel": 4}})", true, 0, 4},
        {"last duplicate key wins", R"({"settings": {"sensitivityLevel": 4}, "settings": 1})", true, 0, 3},
        {"id of wrong type", R"({"sessions": [{"id": 5, "startDate": "2025-03-10T23:00:00Z"}]})", true, 0, 3},
        {"path as id", R"({"sessions": [{"id": "../../../tmp/x", "startDate": "2025-03-10T23:00:00Z"}]})", true, 0, 3},
        {"date with offset", R"({"sessions": [{"id": "16FD2706-8BAF-433B-82EB-8C7FADA847DA", "startDate": "2025-03-10T23:00:00+00:00"}]})", true, 0, 3},
        {"impossible date", R"({"sessions": [{"id": "16FD2706-8BAF-433B-82EB-8C7FADA847DA", "startDate": "2025-02-30T23:00:00Z"}]})", true, 0, 3},
        {"same id twice in one file", R"({"sessions": [)" + night + "," + night + "]}", true, 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store_ = ModelContainer::openInMemory();
        ExportService fresh(settings_, &store_->mainContext(), dir_.path());
        settings_.setSensitivityLevel(3);
        QFile file(path("case.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();
        EXPECT_EQ(fresh.importFullBackup(file.fileName()), c.result);
        EXPECT_EQ(nights(), c.nights);
        EXPECT_EQ(settings_.sensitivityLevel(), c.sensitivity);
    }
}

TEST_F(ExportImportTest, TolerantRulesDecideWhatIsKept) {
    settings_.setUserWeight(70);
    ASSERT_TRUE(import(exportFixture("import_tolerant.json")));
    EXPECT_EQ(settings_.sensitivityLevel(), 3);
    EXPECT_EQ(settings_.userWeight(), 70);
    EXPECT_EQ(settings_.userHeight(), 175);
    EXPECT_EQ(settings_.storageLimitMB(), 1024);
    EXPECT_EQ(settings_.appTheme(), QStringLiteral("Neon"));
    EXPECT_TRUE(settings_.disclaimerEnabled());
    EXPECT_EQ(settings_.screenDimDelay(), 30);
    ASSERT_EQ(nights(), 2);

    const auto first = night("0F8FAD5B-D9CB-469F-A165-70867728950E");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->startDate(), utc("2025-03-12T21:41:07Z"));
    EXPECT_FALSE(first->endDate());
    EXPECT_EQ(first->notes(), std::optional<QString>(QString("")));
    auto segments = first->segments();
    ASSERT_EQ(segments.size(), 2u);
    std::sort(segments.begin(), segments.end(),
              [](const auto& a, const auto& b) { return a->startTime() < b->startTime(); });
    EXPECT_EQ(segments[0]->snoreLevel(), QStringLiteral("Silence"));
    EXPECT_EQ(segments[0]->breathLabelRaw(), QStringLiteral("Normal"));
    EXPECT_EQ(segments[0]->energydB(), 60.5f);
    EXPECT_EQ(segments[1]->snoreLevel(), QStringLiteral("Epic"));
    EXPECT_EQ(segments[1]->breathLabelRaw(), QStringLiteral("Low"));
    EXPECT_EQ(segments[1]->energydB(), 0.f);

    const auto second = night("16FD2706-8BAF-433B-82EB-8C7FADA847DA");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->endDate(), utc("2025-03-11T06:00:00Z"));
    EXPECT_EQ(second->snoreScore(), 0.f);
    EXPECT_EQ(second->bdi(), 0.f);
    EXPECT_EQ(second->breathingRate(), 14.f);
    EXPECT_FALSE(second->restRating());
    EXPECT_TRUE(second->factorIDs().isEmpty());
    EXPECT_EQ(second->remedyIDs(), QStringList{"nasal_strip"});
    EXPECT_EQ(second->recordingMode(), QStringLiteral("Whatever"));
    EXPECT_TRUE(second->segments().empty());
}

TEST_F(ExportImportTest, StoredIdIsSkippedAndUnreadableFileIsFalse) {
    SleepSessionFields f;
    f.id = QUuid::fromString(QStringLiteral("16FD2706-8BAF-433B-82EB-8C7FADA847DA"));
    context().insert(SleepSession::create(f));
    ASSERT_TRUE(context().save());
    EXPECT_TRUE(import(QByteArray(R"({"sessions": [)") + kNight + "]}"));
    EXPECT_EQ(nights(), 1);
    EXPECT_FALSE(service_.importFullBackup(path("does-not-exist.json")));
    EXPECT_FALSE(service_.importFullBackup(dir_.path()));
}
TEST_F(ExportImportTest, StoreFailureMidwayChangesNothing) {
    // The store refuses the second night, after the first was already written in the batch.
    const QString file = path("refusing.store");
    store_ = ModelContainer::open(file);
    ASSERT_TRUE(store_);
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw,
                           "CREATE TRIGGER refuse BEFORE INSERT ON sessions WHEN NEW.notes = 'refused' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    ExportService service(settings_, &store_->mainContext(), dir_.path());
    settings_.setSensitivityLevel(3);
    const QByteArray content = R"({"settings": {"sensitivityLevel": 5}, "sessions": [)" + QByteArray(kNight) +
                               R"(, {"id": "26FD2706-8BAF-433B-82EB-8C7FADA847DA", "startDate": "2025-03-11T23:00:00Z", "notes": "refused"}]})";
    QFile backup(path("backup.json"));
    ASSERT_TRUE(backup.open(QIODevice::WriteOnly));
    backup.write(content);
    backup.close();

    EXPECT_FALSE(service.importFullBackup(backup.fileName()));
    EXPECT_EQ(nights(), 0);
    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(settings_.sensitivityLevel(), 3);

    // Nothing of the failed attempt lingers: once the store accepts, the whole file goes in.
    ASSERT_EQ(sqlite3_exec(raw, "DROP TRIGGER refuse", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    EXPECT_TRUE(service.importFullBackup(backup.fileName()));
    EXPECT_EQ(nights(), 2);
    EXPECT_EQ(settings_.sensitivityLevel(), 5);
}
} // namespace
