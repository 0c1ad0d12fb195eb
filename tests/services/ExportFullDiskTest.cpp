// Exports onto a disk that fills up: the earlier file stays as it was and the failure says why.
// A limit on the size of the files this process may write (RLIMIT_FSIZE) stands in for the full
// disk; it works for any user and needs no special filesystem.
#include "ExportTestSupport.h"
#include "services/ExportService.h"
#include "common/FileSizeLimit.h"
#include <QDir>

namespace {

class ExportFullDiskTest : public ExportTestBase {
protected:
    ExportService service_{settings_, nullptr, dir_.path()};
};

TEST_F(ExportFullDiskTest, EveryExportKeepsTheEarlierFileAndSaysWhy) {
    auto night = makeNight("2025-03-12T21:41:07Z", "2025-03-13T05:00:00Z");
    addSegments(night, 400, SnoreLevel::loud);
    const auto csv = service_.exportSessionToCSV(*night);
    const auto all = service_.exportAllSessionsToCSV({night, night, night});
    const auto backup = service_.exportFullBackup({night}, settings_);
    ASSERT_TRUE(csv && all && backup);
    const QByteArray before[] = {fileBytes(*csv), fileBytes(*all), fileBytes(*backup)};

    night->addSegment(std::make_shared<SleepSegment>(9000.0, SnoreLevel::epic, BreathLabel::low, 70.f));
    testing::internal::CaptureStdout();
    {
        const FileSizeLimit full(200);
        EXPECT_FALSE(service_.exportSessionToCSV(*night));
        EXPECT_FALSE(service_.exportAllSessionsToCSV({night, night, night, night}));
        EXPECT_FALSE(service_.exportFullBackup({night}, settings_));
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(fileBytes(*csv), before[0]);
    EXPECT_EQ(fileBytes(*all), before[1]);
    EXPECT_EQ(fileBytes(*backup), before[2]);
    for (const char* line : {"Error exporting CSV: File too large\n",
                             "Error exporting all sessions CSV: File too large\n",
                             "Error exporting backup: File too large\n"})
        EXPECT_NE(out.find(line), std::string::npos) << out;
    // Nothing half-written is left beside the files.
    const QStringList hidden = QDir(dir_.path()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(hidden.isEmpty()) << hidden.join(' ').toStdString();
}

} // namespace
