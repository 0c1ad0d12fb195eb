// The CSV files, the text report and the number forms they use.
#include "ExportTestSupport.h"
#include "services/DecimalFormat.h"
#include "services/ExportService.h"
#include <clocale>

namespace {
// The value is held as a double and narrowed when asFloat is set, so one table serves both
// overloads of defaultDecimal.
struct DecimalCase {
    double value;
    // The overload matters for the shortest form: 23.6 as a float prints as "23.6", but the same
    // float widened to double would need 23.600000381469727 to read back exactly.
    bool asFloat;
    const char* text;
};

TEST(DecimalFormatTest, DefaultDecimalIsShortestWithFractionAndExponentBounds) {
    // The rows mark where plain notation ends: 1e-4 is still written out while 1e-5 takes an
    // exponent, and at the upper end 9.999e15 is written out while 1e16 is not. Exponents have a
    // sign and at least two digits, and whole numbers keep a ".0".
    const DecimalCase cases[] = {
        {5, true, "5.0"},          {42.75, true, "42.75"},    {-3.1, true, "-3.1"},
        {0, true, "0.0"},          {23.6, true, "23.6"},      {1e16, true, "1e+16"},
        {1e-5, true, "1e-05"},     {1e-4, true, "0.0001"},    {123456.7, true, "123456.7"},
        {1.5e-7, true, "1.5e-07"}, {1e15, false, "1000000000000000.0"},
        {0.1, false, "0.1"},       {5, false, "5.0"},         {9.999e15, false, "9999000000000000.0"},
    };
    for (const auto& c : cases) {
        const std::string text = c.asFloat ? defaultDecimal(float(c.value)) : defaultDecimal(c.value);
        EXPECT_EQ(text, c.text) << c.value;
    }
}

TEST(DecimalFormatTest, FixedIgnoresTheProcessLocale) {
    EXPECT_EQ(fixedDecimal(3.27, 1), QStringLiteral("3.3"));
    EXPECT_EQ(fixedDecimal(91.6, 0), QStringLiteral("92"));
    // Exact binary halves round to even, as printf does; 2.35 lies just above its half.
    EXPECT_EQ(fixedDecimal(2.25, 1), QStringLiteral("2.2"));
    EXPECT_EQ(fixedDecimal(12.5, 0), QStringLiteral("12"));
    EXPECT_EQ(fixedDecimal(13.5, 0), QStringLiteral("14"));
    EXPECT_EQ(fixedDecimal(2.35, 1), QStringLiteral("2.4"));
    // JSON has no way to write NaN, so null stands in its place and the file stays parseable.
    EXPECT_EQ(jsonNumber(std::nanf("")), "null");
}

// The log's and the CLI's printf patterns: halves to even, widths kept, a point whatever the
// process's numeric locale says, and texts longer than the first buffer.
TEST(DecimalFormatTest, PrintfTextIsCPrintfInTheCLocale) {
    // Copied into a string, because a later setlocale call may overwrite the text the returned
    // pointer refers to.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    // Where such a locale is installed, printf itself would write "12,5".
    if (!std::setlocale(LC_NUMERIC, "ru_RU.UTF-8"))
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // If neither locale is installed, the process keeps the one it had, and this still checks the
    // rounding. All three values are exact halves, so each goes to the even digit: 12.5 to 12,
    // 6.25 to 6.2, 0.125 to 0.12.
    EXPECT_EQ(printfText("%.0f|%.1f|%.2f", 12.5, 6.25, 0.125), QStringLiteral("12|6.2|0.12"));
    EXPECT_EQ(printfText("%6.0f|%5.1f|%9.0f%%", 42.5, 107.25, 90.5), QStringLiteral("    42|107.2|       90%"));
    // Both the pattern and the %s argument hold UTF-8 beyond ASCII, which must come back as text
    // and not byte by byte.
    EXPECT_EQ(printfText("spl≈%.0fdB → %s", 43.4, "Громко"), QStringLiteral("spl≈43dB → Громко"));
    const QString longText = printfText("%s%.1f", std::string(300, 'x').c_str(), 1.25);
    EXPECT_EQ(longText, QString(300, QLatin1Char('x')) + QStringLiteral("1.2"));
    // The locale belongs to the whole process, so tests that run later would inherit it.
    std::setlocale(LC_NUMERIC, before.c_str());
}

class ExportServiceTest : public ExportTestBase {
protected:
    // No model context is given: these exports and reports work from the nights passed to them.
    ExportService service_{settings_, nullptr, dir_.path()};
};

TEST_F(ExportServiceTest, SessionCsvListsSegmentsInStableTimeOrder) {
    auto night = makeNight("2025-03-12T21:41:07.250Z", nullptr);
    // Takes raw text for the level and label, so a row can hold a spelling such as the lower-case
    // "loud".
    const auto add = [&](double t, const char* level, const char* label, float e) {
        night->addSegment(std::make_shared<SleepSegment>(t, QString::fromUtf8(level),
                                                         QString::fromUtf8(label), e));
    };
    // Added out of time order on purpose. The two segments at 5 seconds must keep the order they
    // were added in, Loud before Quiet. The values 1e16 and 1e-5f bring the exponent form into the
    // file.
    add(1e16, "Epic", "Normal", 1e-5f);
    add(5, "Loud", "Reduced", 67.25f);
    add(10.25, "loud", "Normal", -3.1f);
    add(0, "Silence", "Normal", 31.5f);
    add(5, "Quiet", "Low", 42);

    const auto file = service_.exportSessionToCSV(*night);
    ASSERT_TRUE(file);
    // The name comes from the night's start in whole seconds; the .250 is left out.
    EXPECT_EQ(*file, path("session_2025-03-12T21:41:07Z.csv"));
    EXPECT_EQ(fileBytes(*file), exportFixture("session_segments.csv"));
}

TEST_F(ExportServiceTest, NightWithoutSegmentsGivesHeaderOnlyAndReplacesFile) {
    auto night = makeNight("2025-03-12T21:41:07Z", nullptr);
    addSegments(night, 3, SnoreLevel::loud);
    ASSERT_TRUE(service_.exportSessionToCSV(*night));
    // Has the same start as the first night and so the same file name. Only the header may remain,
    // with none of the three earlier segment lines.
    auto empty = makeNight("2025-03-12T21:41:07Z", nullptr);
    const auto file = service_.exportSessionToCSV(*empty);
    ASSERT_TRUE(file);
    EXPECT_EQ(fileBytes(*file), QByteArray("Timestamp,SnoreLevel,BreathLabel,EnergyDB\n"));
}

TEST_F(ExportServiceTest, AllSessionsCsvNewestFirstWithSafeNotes) {
    auto rated = makeNight("2025-03-12T21:41:07Z", "2025-03-13T04:46:07Z");
    rated->setSnoreScore(23.6f);
    rated->setBreathFlowScore(91.6f);
    rated->setBdi(3.27f);
    rated->setBreathingRate(14);
    rated->setRestRating(0);
    rated->setFactorIDs({"alcohol", "back_sleeping"});
    rated->setRemedyIDs({"nasal_strip"});
    // The comma and the line break would each split the row in a naive CSV, so the fixture pins
    // down how they are written.
    rated->setNotes(QStringLiteral("woke up, twice\r\nthen slept"));
    auto sameStart = makeNight("2025-03-12T21:41:07Z", "2025-03-13T04:46:07Z");
    sameStart->setSnoreScore(5);
    sameStart->setBreathFlowScore(100);
    sameStart->setBreathingRate(14);
    sameStart->setRestRating(5);
    auto open = makeNight("2025-03-13T22:10:00Z", nullptr);

    // Passed neither newest first nor oldest first: the open night starts last and has to move to
    // the front. The other two share a start, so the byte comparison also fixes the order of a
    // tie.
    const auto file = service_.exportAllSessionsToCSV({rated, open, sameStart});
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, path("all_sessions.csv"));
    EXPECT_EQ(fileBytes(*file), exportFixture("all_sessions.csv"));
}

TEST_F(ExportServiceTest, WriteFailureGivesNoneAndAConsoleLine) {
    // The directory does not exist and the service is expected to fail rather than create it.
    ExportService broken(settings_, nullptr, path("missing/dir"));
    auto night = makeNight("2025-03-12T21:41:07Z", nullptr);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(broken.exportSessionToCSV(*night));
    EXPECT_FALSE(broken.exportAllSessionsToCSV({night}));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Error exporting CSV: "), std::string::npos) << out;
    // The leading line break shows that the second message starts on a line of its own.
    EXPECT_NE(out.find("\nError exporting all sessions CSV: "), std::string::npos) << out;
}

TEST_F(ExportServiceTest, ReportOfTheExampleNight) {
    auto night = makeNight("2025-03-12T21:41:07Z", "2025-03-13T04:46:07Z");
    night->setSnoreScore(23.6f);
    night->setBreathFlowScore(91.6f);
    night->setBdi(3.27f);
    night->setBreathingRate(14);
    night->setNotes(QString());
    EXPECT_EQ(service_.generateSessionReport(*night).toUtf8(), exportFixture("report_example.txt"));
    // The report is Russian whatever the app's language, but for the duration, which follows it.
    const QString language = AppSettings::shared().appLanguage();
    // The duration follows the shared settings, not the fixture's settings_, so the language is
    // switched there. The check before this one expects "7ч 05мин", so it needs the language to be
    // Russian when the test begins.
    AppSettings::shared().setAppLanguage("en");
    EXPECT_EQ(service_.generateSessionReport(*night).toUtf8(),
              exportFixture("report_example.txt").replace("7ч 05мин", "7h 05min"));
    // The shared object outlives this test, so its language is put back for the tests that follow.
    AppSettings::shared().setAppLanguage(language);
}

TEST_F(ExportServiceTest, ReportWithRatingNotesAndSnoring) {
    auto night = makeNight("2025-03-12T21:41:07Z", "2025-03-13T04:46:07Z");
    night->setSnoreScore(23.6f);
    night->setBreathFlowScore(91.6f);
    night->setBdi(3.27f);
    night->setBreathingRate(14);
    // Zero is a rating that was given, not a missing one.
    night->setRestRating(0);
    night->setNotes(QStringLiteral("Спал на спине, душно"));
    addSegments(night, 24, SnoreLevel::loud);
    addSegments(night, 12, SnoreLevel::quiet);
    addSegments(night, 100, SnoreLevel::silence);
    EXPECT_EQ(service_.generateSessionReport(*night).toUtf8(), exportFixture("report_full.txt"));
}
} // namespace
