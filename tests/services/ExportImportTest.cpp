// Importing backups that are damaged, hostile or merely unusual.
#include "ExportTestSupport.h"
#include "models/ModelContainer.h"
#include "services/BackupJson.h"
#include "services/ExportService.h"
#include "services/ImportTarget.h"
#include <sqlite3.h>

namespace {
// The smallest night these tests import: an id and a start, nothing else. It is a bare object, so
// callers wrap it themselves, either in a "sessions" array or, for the top-level array case, in
// plain brackets.
const char* const kNight = R"({"id": "16FD2706-8BAF-433B-82EB-8C7FADA847DA",
                               "startDate": "2025-03-10T23:00:00Z"})";

// Every test gets a new fixture object, and with it an empty in-memory store. Tests that swap the
// store for another must not go on importing through service_.importFullBackup, because service_
// keeps the context it was built with.
class ExportImportTest : public ExportTestBase {
protected:
    // Goes through a real file, since the importer takes a path. The file is closed before the
    // import so that buffered bytes have reached it. Only the verdict comes back; a test that
    // needs counts or the reason for a refusal calls importBackup instead.
    bool import(const QByteArray& content) {
        QFile file(path("backup.json"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        return service_.importFullBackup(file.fileName());
    }
    // A count that could not be read becomes -1, which equals none of the expected numbers, so a
    // broken store cannot pass for an empty one.
    qint64 nights() { return context().fetchCount<SleepSession>().value_or(-1); }
    /// A store on disk that refuses every night whose notes are "refused"; *raw is a connection
    /// of its own to it, for the test to drop the refusal or look at the file.
    void openRefusingStore(sqlite3** raw) {
        // Replaces the container the fixture started with, so a test builds its own service or
        // import target from context() after this call. The ASSERT macros only return from this
        // helper, which is why it is void, hands the connection back through a parameter, and is
        // called inside ASSERT_NO_FATAL_FAILURE.
        const QString file = path("refusing.store");
        store_ = ModelContainer::open(file);
        ASSERT_TRUE(store_);
        // The file name is passed as UTF-8, as sqlite3_open expects. The test owns this connection
        // and closes it.
        ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), raw), SQLITE_OK);
        // The trigger is part of the database schema, so it also applies to inserts made through
        // the app's own connection. RAISE(ABORT) undoes only the failing statement and leaves an
        // open transaction running. Nights inserted earlier in the same batch therefore stay until
        // the importer itself rolls back, which is what the failure tests look for.
        ASSERT_EQ(sqlite3_exec(*raw,
                               "CREATE TRIGGER refuse BEFORE INSERT ON sessions WHEN NEW.notes = 'refused' "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    // Looks the context up through store_ on each call, so it follows a store that a test has
    // replaced.
    ModelContext& context() { return store_->mainContext(); }
    // A fetch that yields no value becomes a null pointer, so tests can assert on the result
    // before reading from it.
    SessionPtr night(const char* id) {
        return context().fetchSession(QUuid::fromString(QLatin1String(id))).value_or(nullptr);
    }

    // Must stay declared before service_, whose initializer takes the address of this container's
    // context; members are initialized in declaration order.
    std::unique_ptr<ModelContainer> store_ = ModelContainer::openInMemory();
    ExportService service_{settings_, &store_->mainContext(), dir_.path()};
};

// One file and the state expected after importing it. A true result means only that the file was
// accepted as a backup: "sessions not an array" returns true with no night stored.
struct BadCase {
    const char* name;
    // A QByteArray rather than a C string, so a case can carry a NUL or bytes that are not UTF-8.
    // "NUL before garbage" passes its length of 5 explicitly, or the content would end after the
    // two braces.
    QByteArray content;
    bool result;
    int nights;
    int sensitivity; // after import; 3 is the default
};

// The table separates two kinds of damage. A file that is not one well-formed JSON object is
// refused whole, even where a good setting came first: "truncated" holds sensitivityLevel 5 and
// still leaves 3. In a well-formed object only the unusable parts are passed over. So "sessions
// with a non-object" stores no night, not even the good one before the 7, yet its sensitivityLevel
// 5 is applied.
TEST_F(ExportImportTest, DamagedAndHostileFiles) {
    const QByteArray night(kNight);
    // Balanced and valid JSON, nested 100000 levels deep. The rows that embed it still expect
    // their night to be stored, so skipping an unknown member must not fail, or exhaust the stack,
    // because of its depth.
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    // Two rows hinge on small details. In "last duplicate key wins" the second "settings" is the
    // number 1, so the 4 in the first is never applied. One leading byte-order mark is skipped,
    // but a second one counts as garbage and the file is refused.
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
        {"byte-order mark", "\xEF\xBB\xBF" R"({"settings": {"sensitivityLevel": 4}, "sessions": [)" + night + "]}", true, 1, 4},
        {"byte-order mark alone", "\xEF\xBB\xBF", false, 0, 3},
        {"byte-order mark twice", "\xEF\xBB\xBF\xEF\xBB\xBF{}", false, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each row, so the expected count is that row's alone. The service has to
        // be built after it, on the new context.
        store_ = ModelContainer::openInMemory();
        ExportService fresh(settings_, &store_->mainContext(), dir_.path());
        // The settings object is shared by all rows, so the level is put back before each import;
        // otherwise the 5 or 4 applied by one row would show up in the next.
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
    // A value set by hand before the import. The file's userWeight is one of the settings reported
    // as not applied in the next test, so finding 70 afterwards shows that the current value was
    // kept.
    settings_.setUserWeight(70);
    ASSERT_TRUE(import(exportFixture("import_tolerant.json")));
    EXPECT_EQ(settings_.sensitivityLevel(), 3);
    EXPECT_EQ(settings_.userWeight(), 70);
    EXPECT_EQ(settings_.userHeight(), 175);
    EXPECT_EQ(settings_.storageLimitMB(), 1024);
    EXPECT_EQ(settings_.appTheme(), QStringLiteral("System")); // "Neon" names no theme
    EXPECT_TRUE(settings_.disclaimerEnabled());
    EXPECT_EQ(settings_.screenDimDelay(), 30);
    ASSERT_EQ(nights(), 2);

    const auto first = night("0F8FAD5B-D9CB-469F-A165-70867728950E");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->startDate(), utc("2025-03-12T21:41:07Z"));
    EXPECT_FALSE(first->endDate());
    // An empty note is still a note: the optional must hold a string, not be empty itself.
    EXPECT_EQ(first->notes(), std::optional<QString>(QString("")));
    auto segments = first->segments();
    ASSERT_EQ(segments.size(), 2u);
    // The test does not rely on the order in which the store returns segments; sorting by start
    // time makes the indexes below meaningful.
    std::sort(segments.begin(), segments.end(),
              [](const auto& a, const auto& b) { return a->startTime() < b->startTime(); });
    EXPECT_EQ(segments[0]->snoreLevel(), QStringLiteral("Silence"));
    EXPECT_EQ(segments[0]->breathLabelRaw(), QStringLiteral("Normal"));
    // Compared exactly, which is sound because 60.5 has an exact binary form.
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
    // A night keeps a recording mode the app does not know, whereas the setting of the same name
    // accepts known values only, as the "Evil" row further down shows.
    EXPECT_EQ(second->recordingMode(), QStringLiteral("Whatever"));
    EXPECT_TRUE(second->segments().empty());
}

// Reads the same fixture file as the test above, this time through the report, so that everything
// left out is accounted for under its own reason.
TEST_F(ExportImportTest, ReportCountsWhatWasImportedSkippedAndNotApplied) {
    QFile file(path("tolerant.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(exportFixture("import_tolerant.json"));
    file.close();
    const ImportReport r = service_.importBackup(file.fileName(), context(), settings_);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.imported, 2);
    EXPECT_EQ(r.alreadyStored, 1); // the same id again, in another case
    EXPECT_EQ(r.badId, 2);         // "../../etc" and an id in braces
    EXPECT_EQ(r.badStart, 2);      // fractional seconds, an offset
    EXPECT_EQ(r.endDatesDropped, 1);
    // The list comparison is sensitive to order, so this also fixes the order in which the
    // importer reports the settings.
    EXPECT_EQ(r.settingsNotApplied, (QStringList{"userWeight", "sensitivityLevel", "appTheme",
                                                 "disclaimerEnabled"}));

    // Imported again, every night is already there.
    const ImportReport again = service_.importBackup(file.fileName(), context(), settings_);
    EXPECT_EQ(again.imported, 0);
    // The two nights stored by the first run plus the entry that repeats an id. Entries with a bad
    // id or start are not counted here.
    EXPECT_EQ(again.alreadyStored, 3);
}

// A file that must be refused, with the complete message. The text is compared whole, so the byte
// offset inside it is part of the expectation.
struct RefusedFile {
    const char* name;
    QByteArray content;
    const char* error;
};

TEST_F(ExportImportTest, FilesThatAreNoBackupSayWhy) {
    // Offsets count from zero. The truncated text is 14 bytes long, so 14 points just past its
    // end; in the fourth row the object and the space take up bytes 0 to 16, so 17 is the x
    // itself. Valid JSON of the wrong shape gets the other message, without an offset.
    const RefusedFile cases[] = {
        {"another program's object", R"({"name": "other-app", "items": [1, 2]})", "not a Dormivox backup"},
        {"top-level array", "[1, 2, 3]", "not a Dormivox backup"},
        {"truncated", R"({"sessions": [)", "truncated or not valid JSON (at byte 14)"},
        {"garbage after the object", R"({"sessions": []} x)", "truncated or not valid JSON (at byte 17)"},
        {"empty", "", "truncated or not valid JSON (at byte 0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(path("case.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();
        const ImportReport r = service_.importBackup(file.fileName(), context(), settings_);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, QLatin1String(c.error));
        // The plain call must reach the same verdict as the report.
        EXPECT_FALSE(service_.importFullBackup(file.fileName()));
    }
    // The store is not replaced between cases, so a single zero here covers them all.
    EXPECT_EQ(nights(), 0);
}

struct SettingCase {
    const char* member; // the settings member as JSON
    // Both checks in the loop follow from this flag: an applied value changes the settings and
    // leaves the report's list empty, while a refused one changes nothing and is listed by its
    // key.
    bool applied;
};

// A value is applied only inside its setting's domain: the raw values the app knows, the ranges
// its screens offer. Everything else keeps the current value and is reported.
TEST_F(ExportImportTest, SettingsOutsideTheirDomainAreNotApplied) {
    // Rows sit on both sides of each limit. A storage limit of 1000 is refused although 0 and 1024
    // are accepted, so the domain is a set of choices and not just a range. Names are matched by
    // case: "Dark" is a theme, "dark" is not.
    const SettingCase cases[] = {
        {R"("storageLimitMB": -5)", false},     {R"("storageLimitMB": 1000)", false},
        {R"("storageLimitMB": 1024)", true},    {R"("storageLimitMB": 0)", true},
        {R"("screenDimDelay": -1)", false},     {R"("screenDimDelay": 7)", false},
        {R"("screenDimDelay": 65)", false},     {R"("screenDimDelay": 60)", true},
        {R"("sensitivityLevel": 1e9)", false},  {R"("sensitivityLevel": 0)", false},
        {R"("sensitivityLevel": 5)", true},     {R"("recordingMode": "Evil")", false},
        {R"("recordingMode": "Snore And Sounds")", true},
        {R"("colorSkin": "../../etc")", false}, {R"("colorSkin": "Aurora")", true},
        {R"("appTheme": "dark")", false},       {R"("appTheme": "Dark")", true},
        {R"("userHeight": 1e308)", false},      {R"("userHeight": -1)", false},
        {R"("userHeight": 182.5)", true},       {R"("userWeight": 0)", true},
        {R"("userWeight": 71.25)", true},       {R"("disclaimerEnabled": false)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        // Every applied value in the table differs from the one set here, for example 1024 against
        // 2048. A new row must keep to that, or an applied value would look unchanged and the last
        // check would fail.
        settings_.setStorageLimitMB(2048);
        settings_.setScreenDimDelay(10);
        settings_.setSensitivityLevel(3);
        settings_.setRecordingMode(QStringLiteral("Snore Episodes"));
        settings_.setColorSkin(QStringLiteral("Dreamy Sky"));
        settings_.setAppTheme(QStringLiteral("System"));
        settings_.setUserHeight(170);
        settings_.setUserWeight(70);
        settings_.setDisclaimerEnabled(true);
        const BackupSettingsValues before = BackupSettingsValues::from(settings_);
        QFile file(path("case.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Wraps the member into a whole file, such as {"settings": {"screenDimDelay": 7}}.
        file.write(QByteArray(R"({"settings": {)") + c.member + "}}");
        file.close();
        const ImportReport r = service_.importBackup(file.fileName(), context(), settings_);
        // A refused setting does not fail the import.
        ASSERT_TRUE(r.ok);
        // Takes the text between the first two quotes: in "storageLimitMB": -5 section 0 is the
        // empty text before the first quote and section 1 is storageLimitMB.
        const QString key = QString::fromUtf8(c.member).section('"', 1, 1);
        EXPECT_EQ(r.settingsNotApplied, c.applied ? QStringList() : QStringList{key});
        const BackupSettingsValues after = BackupSettingsValues::from(settings_);
        // Looks at every setting reset above, not just the one in the row, so a refused value that
        // disturbed some other setting is noticed too.
        const bool changed = after.userWeight != before.userWeight || after.userHeight != before.userHeight ||
                             after.sensitivityLevel != before.sensitivityLevel ||
                             after.recordingMode != before.recordingMode ||
                             after.storageLimitMB != before.storageLimitMB || after.colorSkin != before.colorSkin ||
                             after.appTheme != before.appTheme ||
                             after.disclaimerEnabled != before.disclaimerEnabled ||
                             after.screenDimDelay != before.screenDimDelay;
        EXPECT_EQ(changed, c.applied);
    }
}

// Three nights with the same start and an end that lies before it, on it, and one second after it.
// Only an end strictly before the start is dropped, and the night is stored without it rather than
// skipped.
TEST_F(ExportImportTest, EndBeforeTheStartIsDropped) {
    const QByteArray content = R"({"sessions": [
        {"id": "16FD2706-8BAF-433B-82EB-8C7FADA847DA", "startDate": "2025-03-10T23:00:00Z", "endDate": "1990-01-01T00:00:00Z"},
        {"id": "26FD2706-8BAF-433B-82EB-8C7FADA847DA", "startDate": "2025-03-10T23:00:00Z", "endDate": "2025-03-10T23:00:00Z"},
        {"id": "36FD2706-8BAF-433B-82EB-8C7FADA847DA", "startDate": "2025-03-10T23:00:00Z", "endDate": "2025-03-10T23:00:01Z"}]})";
    QFile file(path("ends.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    const ImportReport r = service_.importBackup(file.fileName(), context(), settings_);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.imported, 3);
    EXPECT_EQ(r.endDatesDropped, 1);
    EXPECT_FALSE(night("16FD2706-8BAF-433B-82EB-8C7FADA847DA")->endDate());
    EXPECT_EQ(night("16FD2706-8BAF-433B-82EB-8C7FADA847DA")->startDate(), utc("2025-03-10T23:00:00Z"));
    // Ended in the second it began: the backup's whole seconds make the two equal.
    EXPECT_EQ(night("26FD2706-8BAF-433B-82EB-8C7FADA847DA")->endDate(), utc("2025-03-10T23:00:00Z"));
    EXPECT_EQ(night("36FD2706-8BAF-433B-82EB-8C7FADA847DA")->endDate(), utc("2025-03-10T23:00:01Z"));
}

TEST_F(ExportImportTest, StoredIdIsSkippedAndUnreadableFileIsFalse) {
    // Stores the night directly through the context, so the import meets an id that it did not
    // write itself.
    SleepSessionFields f;
    f.id = QUuid::fromString(QStringLiteral("16FD2706-8BAF-433B-82EB-8C7FADA847DA"));
    context().insert(SleepSession::create(f));
    ASSERT_TRUE(context().save());
    // Skipping a night that is already stored is not a failure: the result is true and the count
    // stays at one.
    EXPECT_TRUE(import(QByteArray(R"({"sessions": [)") + kNight + "]}"));
    EXPECT_EQ(nights(), 1);
    EXPECT_FALSE(service_.importFullBackup(path("does-not-exist.json")));
    // A directory exists but cannot be read as a backup file, so it must fail just as the missing
    // file does.
    EXPECT_FALSE(service_.importFullBackup(dir_.path()));
}
TEST_F(ExportImportTest, StoreFailureMidwayChangesNothing) {
    // The store refuses the second night, after the first was already written in the batch.
    sqlite3* raw = nullptr;
    ASSERT_NO_FATAL_FAILURE(openRefusingStore(&raw));
    // Built here because the store has just been replaced; service_ still refers to the earlier
    // context.
    ExportService service(settings_, &store_->mainContext(), dir_.path());
    settings_.setSensitivityLevel(3);
    // The first night is acceptable and the second carries the note the trigger refuses. The level
    // 5 differs from the 3 set above, so applying settings before the nights are safely stored
    // would show.
    const QByteArray content = R"({"settings": {"sensitivityLevel": 5}, "sessions": [)" + QByteArray(kNight) +
                               R"(, {"id": "26FD2706-8BAF-433B-82EB-8C7FADA847DA", "startDate": "2025-03-11T23:00:00Z", "notes": "refused"}]})";
    QFile backup(path("backup.json"));
    ASSERT_TRUE(backup.open(QIODevice::WriteOnly));
    backup.write(content);
    backup.close();

    EXPECT_FALSE(service.importFullBackup(backup.fileName()));
    EXPECT_EQ(nights(), 0);
    // Nights of the failed import left pending in the context would be written by the next save
    // made for some other reason.
    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(settings_.sensitivityLevel(), 3);

    // Nothing of the failed attempt lingers: once the store accepts, the whole file goes in.
    ASSERT_EQ(sqlite3_exec(raw, "DROP TRIGGER refuse", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    EXPECT_TRUE(service.importFullBackup(backup.fileName()));
    // Both nights count as new on the second attempt, so the first one was really taken back and
    // not merely hidden.
    EXPECT_EQ(nights(), 2);
    EXPECT_EQ(settings_.sensitivityLevel(), 5);
}
// The app's import: other parts of the app save between two of its nights (a night being
// recorded, a rating). Their saves must be durable on their own, whatever becomes of the import.
class SavesBetweenNights final : public ImportTarget {
public:
    // Both members work on the same context: the extra saves go through the very object the import
    // uses, and it must outlive this target.
    explicit SavesBetweenNights(ModelContext& context) : context_(context), inner_(context) {}
    bool beginBatch() override { return inner_.beginBatch(); }
    std::optional<bool> contains(const QUuid& id) override { return inner_.contains(id); }
    // Saves a night of its own after every attempt, including a refused one. That save is expected
    // to succeed, so a refused night must not stay pending in the shared context, where the
    // trigger would make this save fail as well. The caller still gets the inner target's answer,
    // so a refusal ends the import as usual.
    bool store(const SessionPtr& night) override {
        const bool stored = inner_.store(night);
        SleepSessionFields f;
        f.notes = QStringLiteral("recorded meanwhile");
        context_.insert(SleepSession::create(f));
        EXPECT_TRUE(context_.save());
        return stored;
    }
    bool commitBatch() override { return inner_.commitBatch(); }
    void rollbackBatch() override { inner_.rollbackBatch(); }
    QString lastError() override { return inner_.lastError(); }

private:
    ModelContext& context_;
    NightByNightImportTarget inner_;
};

TEST_F(ExportImportTest, OtherSavesDuringAnImportStayWhenItFailsAndItsOwnNightsGo) {
    sqlite3* raw = nullptr;
    ASSERT_NO_FATAL_FAILURE(openRefusingStore(&raw));
    // Reads through the separate connection, which sees only what has been committed to the file
    // and nothing the app's context merely holds. Without a row the answer is -1. The statement is
    // finalized each time so that it does not keep a read lock on the database.
    const auto onDisk = [raw](const char* sql) {
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(raw, sql, -1, &st, nullptr), SQLITE_OK);
        const int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
        sqlite3_finalize(st);
        return n;
    };
    const QByteArray night2 = R"({"id": "36FD2706-8BAF-433B-82EB-8C7FADA847DA", "startDate": "2025-03-12T23:00:00Z"})";
    const QByteArray refused = R"({"id": "26FD2706-8BAF-433B-82EB-8C7FADA847DA", "startDate": "2025-03-11T23:00:00Z", "notes": "refused"})";
    // The failing pass comes first, and the second pass imports the same two good nights again, so
    // leftovers would be noticed.
    for (const bool fails : {true, false}) {
        SCOPED_TRACE(fails ? "the store refuses the third night" : "every night is stored");
        // Removes the extra nights of the previous pass, which would otherwise be added to this
        // one's counts.
        ASSERT_EQ(sqlite3_exec(raw, "DELETE FROM sessions", nullptr, nullptr, nullptr), SQLITE_OK);
        QFile backup(path("backup.json"));
        ASSERT_TRUE(backup.open(QIODevice::WriteOnly | QIODevice::Truncate));
        backup.write("{\"sessions\": [" + QByteArray(kNight) + ", " + night2 + (fails ? ", " + refused : "") + "]}");
        backup.close();

        SavesBetweenNights target(context());
        // Takes the target in place of a context and settings, so the test can step in between two
        // nights.
        const ImportReport report = ExportService::importNights(backup.fileName(), target);
        EXPECT_EQ(report.ok, !fails);
        // One extra night per attempt to store: three when the third is refused, two when the file
        // holds only the good ones.
        EXPECT_EQ(onDisk("SELECT count(*) FROM sessions WHERE notes = 'recorded meanwhile'"), fails ? 3 : 2);
        // IS NOT also counts rows whose notes are NULL; with <> the comparison would yield NULL
        // and such imported nights would be missed.
        EXPECT_EQ(onDisk("SELECT count(*) FROM sessions WHERE notes IS NOT 'recorded meanwhile'"), fails ? 0 : 2);
        EXPECT_FALSE(context().hasChanges());
    }
    sqlite3_close(raw);
}
} // namespace
