/*
 * Checks the text the review screens show for scores, percentages, ratings, night counts and
 * dates. Number formats run as a table of function, input and expected text; counts and dates have
 * tests of their own.
 */
#include "viewmodels/ReviewFormat.h"
#include <gtest/gtest.h>
#include <unicode/locid.h>

struct NumberCase {
    QString (*format)(float);
    float value;
    const char* expected;
};

class ReviewNumberFormat : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ReviewNumberFormat, RoundsAsPrintfDoes) {
    EXPECT_EQ(GetParam().format(GetParam().value), QString::fromUtf8(GetParam().expected));
}

// 42.5 and 3.25 are exact in binary, so these are true ties and go to the even digit: 42 and 3.2.
// Just above the tie, 42.51 gives 43. Negative zero has to print as +0%, not -0%.
INSTANTIATE_TEST_SUITE_P(
    Formats, ReviewNumberFormat,
    ::testing::Values(NumberCase{formatScore, 42.5f, "42"}, NumberCase{formatScore, 42.51f, "43"},
                      NumberCase{formatPercent, 89.6f, "90%"}, NumberCase{formatRating, 0, "0.0"},
                      NumberCase{formatRating, 3.25f, "3.2"},
                      NumberCase{formatSignedPercent, 0, "+0%"},
                      NumberCase{formatSignedPercent, -0.f, "+0%"},
                      NumberCase{formatSignedPercent, 12.4f, "+12%"},
                      NumberCase{formatSignedPercent, -50, "-50%"},
                      NumberCase{breathFlowRowText, 89.6f, "BF 90%"}));

// The flag picks English. Neither language has a singular, so 1 gives "1 nights".
TEST(NightCountText, RussianKeepsOneFormForEveryCount) {
    for (long long n : {1LL, 2LL, 5LL, 21LL}) {
        EXPECT_EQ(nightCountText(n, false), QString::number(n) + " ночей");
        EXPECT_EQ(nightCountText(n, true), QString::number(n) + " nights");
    }
}

// The expected words depend on ICU's default locale, so other device languages are skipped.
TEST(NightRowDate, FollowsTheDeviceLocaleNotTheAppLanguage) {
    const QDateTime instant(QDate(2025, 3, 12), QTime(23, 0)); // a Wednesday, local time
    const QString text = nightRowDate(instant);
    const QString language = icu::Locale::getDefault().getLanguage();
    if (language != "ru" && language != "en")
        GTEST_SKIP() << "checked on English and Russian devices";
    const bool russianDevice = language == "ru";
    EXPECT_TRUE(text.contains(russianDevice ? "среда" : "Wednesday")) << text.toStdString();
    EXPECT_TRUE(text.contains("12")) << text.toStdString();
    EXPECT_TRUE(text.contains(russianDevice ? "мар" : "Mar")) << text.toStdString();
}
