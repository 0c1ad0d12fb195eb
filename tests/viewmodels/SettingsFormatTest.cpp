/*
 * Checks the texts and thresholds of the settings screen: sizes, limits, durations, folder
 * captions and the storage bar. Some texts depend on the language held in the shared AppSettings,
 * so those tests open a LanguageScope, which puts the earlier language back on exit. The remaining
 * functions are checked with plain input and output pairs.
 */
#include "ReviewTestSupport_ResultsHistoryTrends.h"
#include "viewmodels/SettingsFormat.h"
#include <gtest/gtest.h>

namespace sf = SettingsFormat;

TEST(SettingsFormat, StorageUsedSwitchesToGigabytesAt1024) {
    EXPECT_EQ(sf::storageUsed(0), "0.0 MB");
    // The unit is chosen before rounding: 1023.96 is below 1024 and stays in megabytes, although
    // it prints as 1024.0.
    EXPECT_EQ(sf::storageUsed(1023.96), "1024.0 MB");
    EXPECT_EQ(sf::storageUsed(1024), "1.00 GB");
    EXPECT_EQ(sf::storageUsed(1950), "1.90 GB");
}

// Exact binary halves round to the even neighbour, as printf does.
TEST(SettingsFormat, HalvesRoundAsPrintfDoes) {
    // 0.25 lies midway between 0.2 and 0.3 and goes down to the even digit; 0.75 goes up to 0.8
    // for the same reason.
    EXPECT_EQ(sf::storageUsed(0.25), "0.2 MB");
    EXPECT_EQ(sf::storageUsed(0.75), "0.8 MB");
    EXPECT_EQ(sf::storageUsed(1024 * 1.125), "1.12 GB");
    EXPECT_EQ(sf::fileSize(0.125), "0.12 MB");
    EXPECT_EQ(sf::totalSize(0.25), "0.2 MB");
    EXPECT_EQ(sf::bmi(24.25), "24.2");
    EXPECT_EQ(sf::bmi(24.75), "24.8");
}

TEST(SettingsFormat, StorageLimitLabelsKeepRussianUnitsInBothLanguages) {
    for (const char* language : {"en", "ru"}) {
        LanguageScope scope(QString::fromLatin1(language));
        EXPECT_EQ(sf::storageLimitLabel(500), QString::fromUtf8("500 МБ"));
        EXPECT_EQ(sf::storageLimitLabel(1024), QString::fromUtf8("1 ГБ"));
        EXPECT_EQ(sf::storageLimitLabel(5120), QString::fromUtf8("5 ГБ"));
        EXPECT_EQ(sf::storageLimitLabel(1023), QString::fromUtf8("1023 МБ"));
    }
    LanguageScope en(QStringLiteral("en"));
    EXPECT_EQ(sf::storageLimitLabel(0), "Unlimited");
    // Setting the language directly is fine inside the scope, which restores the value it saved at
    // the start. A language that is neither en nor ru gets the Russian text.
    AppSettings::shared().setAppLanguage(QStringLiteral("de"));
    EXPECT_EQ(sf::storageLimitLabel(0), QString::fromUtf8("Неограничено"));
}

TEST(SettingsFormat, StorageBarAndWarningAgainstTheLimit) {
    // A limit of 0 means unlimited and must not be divided by. The fraction is capped at 1, as
    // 3000 of 2048 shows.
    struct Row { double used; int limit; double fraction; bool orange; bool almostFull; };
    const Row rows[] = {
        {1950, 2048, 1950.0 / 2048, true, true},
        {1500, 2048, 1500.0 / 2048, false, false},
        {1638.4, 2048, 0.8, false, false}, // exactly 80 % is not above it
        {3000, 2048, 1.0, true, true},     // over the limit: a full bar
        {1950, 0, 0, false, false},        // unlimited: no bar, no warning
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.used);
        EXPECT_DOUBLE_EQ(sf::storageFraction(r.used, r.limit), r.fraction);
        EXPECT_EQ(sf::storageNearLimit(r.used, r.limit), r.orange);
        EXPECT_EQ(sf::storageAlmostFull(r.used, r.limit), r.almostFull);
    }
}

// Fractions of a second are cut off, so 65.9 gives 1:05, and minutes run past 59 without turning
// into hours. Negative and NaN input gives 0:00.
TEST(SettingsFormat, DurationsAsMinutesAndTwoDigitSeconds) {
    EXPECT_EQ(sf::duration(65.9), "1:05");
    EXPECT_EQ(sf::duration(5), "0:05");
    EXPECT_EQ(sf::duration(3600), "60:00");
    EXPECT_EQ(sf::duration(-1), "0:00");
    EXPECT_EQ(sf::duration(std::numeric_limits<double>::quiet_NaN()), "0:00");
}

TEST(SettingsFormat, FolderTextsFollowTheLanguage) {
    EXPECT_EQ(sf::folderName(QStringLiteral("0A1B2C3D-0000-4000-8000-000000000000")), "0A1B2C3D...");
    // The dots are added even when the name is shorter than the eight characters kept.
    EXPECT_EQ(sf::folderName(QStringLiteral("abc")), "abc...");
    LanguageScope en(QStringLiteral("en"));
    EXPECT_EQ(sf::folderCaption(20, 3.44), QString::fromUtf8("20 files • 3.4 MB"));
    EXPECT_EQ(sf::fileSize(0.056), "0.06 MB");
    EXPECT_EQ(sf::dimDelay(10), "Screen dim delay: 10 sec");
    AppSettings::shared().setAppLanguage(QStringLiteral("ru"));
    EXPECT_EQ(sf::folderCaption(20, 3.44), QString::fromUtf8("20 файлов • 3.4 MB"));
    EXPECT_EQ(sf::dimDelay(60), QString::fromUtf8("Гашение экрана: 60 сек"));
}
