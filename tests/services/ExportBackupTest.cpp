// The JSON backup: its exact form, the round trip through the store, and re-import.
#include "ExportTestSupport.h"
#include "models/ModelContainer.h"
#include "services/BackupJsonWriter.h"
#include "services/ExportService.h"
#include <QBuffer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace {
// Pins the JSON backup byte for byte, then carries nights through a whole export and import. Two
// sample nights, one richly filled and one with little more than an id and a start, go both
// straight into BackupJsonWriter and through ExportService on an in-memory store. The fixture
// first gives the settings known values, on which the golden file and the import checks rely. The
// round trip reads into a second store with settings of its own, so whatever matches there has
// come through the file.
SessionPtr fullNight() {
    auto night = makeNight("2025-03-12T21:41:07Z", "2025-03-13T04:46:07Z");
    // The golden file contains the id, so the night is rebuilt from a copy of its fields with a
    // fixed one.
    SleepSessionFields f = night->fields();
    f.id = QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    night = SleepSession::create(f);
    night->setSnoreScore(23.6f);
    night->setBreathFlowScore(91.6f);
    night->setBdi(3.27f);
    night->setBreathingRate(14);
    night->setRestRating(4);
    // Non-ASCII letters, quotes, a newline and a tab bring both UTF-8 output and JSON escapes into
    // the byte comparison.
    night->setNotes(QStringLiteral("Храп, \"много\"\n\tи всё"));
    night->setFactorIDs({"alcohol", "back_sleeping"});
    night->setRemedyIDs({"nasal_strip"});
    night->setRecordingMode(QStringLiteral("Snore Episodes"));
    night->addSegment(std::make_shared<SleepSegment>(0, SnoreLevel::silence, BreathLabel::normal, 31.5f));
    night->addSegment(std::make_shared<SleepSegment>(5.5, SnoreLevel::loud, BreathLabel::reduced, 67.25f));
    return night;
}

// Leaves the optional fields unset, so absent values are covered too. QUuid holds a value and not
// its spelling, so the upper case given here is lost.
SessionPtr bareNight() {
    SleepSessionFields f;
    f.id = QUuid::fromString(QStringLiteral("7C9E6679-7425-40DE-944B-E07FC1F90AE7"));
    f.startDate = utc("2025-03-11T22:00:00Z");
    return SleepSession::create(f);
}

class ExportBackupTest : public ExportTestBase {
protected:
    void SetUp() override {
        settings_.setSensitivityLevel(4);
        settings_.setUserHeight(180.5);
        settings_.setUserWeight(82);
    }
    // The writer needs this order: begin, the nights, then end, which takes the settings. The time
    // given to begin is fixed so that the bytes are the same on every run.
    QByteArray written(const std::vector<SessionPtr>& nights) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        BackupJsonWriter writer(buffer);
        writer.begin(utc("2025-03-13T07:00:00Z"));
        for (const auto& night : nights)
            writer.writeNight(*night);
        writer.end(BackupSettingsValues::from(settings_));
        EXPECT_TRUE(writer.ok());
        return buffer.data();
    }

    // Must stay above service_: members are initialized in order of declaration, and service_
    // takes the address of this store's context.
    std::unique_ptr<ModelContainer> store_ = ModelContainer::openInMemory();
    ExportService service_{settings_, &store_->mainContext(), dir_.path()};
};

TEST_F(ExportBackupTest, WriterMatchesTheHandWrittenFile) {
    EXPECT_EQ(written({fullNight(), bareNight()}), exportFixture("backup_golden.json"));
}

TEST_F(ExportBackupTest, HandWrittenFileIsQtsIndentedForm) {
    const QByteArray golden = exportFixture("backup_golden.json");
    // Qt sorts object keys and has its own indentation, so parsing and rewriting returns the same
    // bytes only if the file already has that form.
    EXPECT_EQ(QJsonDocument::fromJson(golden).toJson(QJsonDocument::Indented), golden);
}

TEST_F(ExportBackupTest, NoNightsGivesEmptySessionsAndImportChangesOnlySettings) {
    const auto file = service_.exportFullBackup({}, settings_);
    ASSERT_TRUE(file);
    EXPECT_TRUE(QFileInfo(*file).fileName().startsWith(QLatin1String("dormivox_backup_")));
    const auto doc = QJsonDocument::fromJson(fileBytes(*file));
    EXPECT_TRUE(doc["sessions"].toArray().isEmpty());
    EXPECT_EQ(doc["version"].toInt(), 1);

    // Moves the setting away from the exported 4, so the 4 expected below can come only from the
    // file.
    settings_.setSensitivityLevel(1);
    EXPECT_TRUE(service_.importFullBackup(*file));
    EXPECT_EQ(settings_.sensitivityLevel(), 4);
    EXPECT_EQ(store_->mainContext().fetchCount<SleepSession>(), 0);
}

TEST_F(ExportBackupTest, RoundTripRestoresEveryFieldAndReimportAddsNothing) {
    auto& source = store_->mainContext();
    auto emptyNotes = makeNight("2025-03-10T21:00:00Z", "2025-03-11T05:00:00Z");
    // Notes that are present but empty, beside a night with text and one with no notes at all.
    emptyNotes->setNotes(QString(""));
    emptyNotes->setSnoreScore(1e-5f);
    for (const auto& night : {fullNight(), bareNight(), emptyNotes})
        source.insert(night);
    ASSERT_TRUE(source.save());
    const auto file = service_.exportFullBackup();
    ASSERT_TRUE(file);

    auto target = ModelContainer::openInMemory();
    AppSettings otherSettings(std::make_unique<QSettings>(path("other.ini"), QSettings::IniFormat));
    ExportService importer(otherSettings, &target->mainContext(), dir_.path());
    ASSERT_TRUE(importer.importFullBackup(*file));
    EXPECT_EQ(otherSettings.userHeight(), 180.5);

    // The three starts fall on different days, so sorting both stores the same way pairs each
    // night with its own copy at index i.
    auto before = source.fetchSessions(SortOrder::startDateDescending);
    auto after = target->mainContext().fetchSessions(SortOrder::startDateDescending);
    ASSERT_TRUE(before && after);
    ASSERT_EQ(after->size(), before->size());
    for (std::size_t i = 0; i < before->size(); ++i) {
        SleepSessionFields expected = (*before)[i]->fields();
        SleepSessionFields actual = (*after)[i]->fields();
        EXPECT_EQ(actual.id, expected.id);
        EXPECT_EQ(actual.startDate, expected.startDate);
        EXPECT_EQ(actual.endDate, expected.endDate);
        // Floats are compared exactly: the decimal text in the file must read back as the very
        // same value, even for 1e-5.
        EXPECT_EQ(actual.snoreScore, expected.snoreScore);
        EXPECT_EQ(actual.breathFlowScore, expected.breathFlowScore);
        EXPECT_EQ(actual.bdi, expected.bdi);
        EXPECT_EQ(actual.breathingRate, expected.breathingRate);
        EXPECT_EQ(actual.restRating, expected.restRating);
        EXPECT_EQ(actual.notes, expected.notes);
        EXPECT_EQ(actual.factorIDs, expected.factorIDs);
        EXPECT_EQ(actual.remedyIDs, expected.remedyIDs);
        EXPECT_EQ(actual.recordingMode, expected.recordingMode);
        const auto& a = (*after)[i]->segments();
        const auto& b = (*before)[i]->segments();
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t s = 0; s < a.size(); ++s) {
            EXPECT_EQ(a[s]->startTime(), b[s]->startTime());
            EXPECT_EQ(a[s]->snoreLevel(), b[s]->snoreLevel());
            EXPECT_EQ(a[s]->breathLabelRaw(), b[s]->breathLabelRaw());
            EXPECT_EQ(a[s]->energydB(), b[s]->energydB());
        }
    }

    // The ids are already stored, so the import succeeds but adds nothing: still three nights, and
    // the two segments of the full one.
    ASSERT_TRUE(importer.importFullBackup(*file));
    EXPECT_EQ(target->mainContext().fetchCount<SleepSession>(), qint64(before->size()));
    EXPECT_EQ(target->mainContext().fetchCount<SleepSegment>(), 2);
}

TEST_F(ExportBackupTest, WriteFailureGivesNoneAndAConsoleLine) {
    ExportService broken(settings_, nullptr, path("missing/dir"));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(broken.exportFullBackup({bareNight()}, settings_));
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("Error exporting backup: ", 0), 0u);
}
} // namespace
