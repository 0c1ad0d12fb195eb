/*
 * Runs AppSettings on an INI file in a temporary folder: defaults, persistence, deferred writes,
 * damaged values and the figures derived from weight and height. Each settings object takes over a
 * store of its own, and a second store on the same path plays the next start of the app. The later
 * tests check the raw values of the settings enums and the names shown for them, which follow the
 * language held by AppSettings::shared() and not that of a fixture's object.
 */
#include "models/AppSettings.h"
#include "models/Localization.h"
#include "models/SettingsEnums.h"
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// GoogleTest builds a new fixture for each test, so each starts with an empty folder and no
// settings file.
class AppSettingsTest : public ::testing::Test {
protected:
    std::unique_ptr<QSettings> makeStore() {
        return std::make_unique<QSettings>(dir.filePath("settings.ini"), QSettings::IniFormat);
    }
    QTemporaryDir dir;
};

TEST_F(AppSettingsTest, FreshInstallReadsDefaults) {
    AppSettings settings(makeStore());
    EXPECT_EQ(settings.recordingMode(), "Snore Episodes");
    EXPECT_EQ(settings.samplesCount(), 20);
    EXPECT_EQ(settings.sensitivityLevel(), 3);
    EXPECT_EQ(settings.storageLimitMB(), 2048);
    EXPECT_EQ(settings.reminderHour(), 22);
    EXPECT_EQ(settings.alarmHour(), 7);
    EXPECT_EQ(settings.alarmSoundName(), "alarm1");
    EXPECT_EQ(settings.selectedSoundscape(), "");
    EXPECT_EQ(settings.colorSkin(), "Dreamy Sky");
    EXPECT_EQ(settings.appTheme(), "System");
    EXPECT_EQ(settings.appLanguage(), "ru");
    EXPECT_TRUE(settings.disclaimerEnabled());
    EXPECT_TRUE(settings.alarmGradualIncrease());
    EXPECT_FALSE(settings.hasCompletedOnboarding());
    EXPECT_EQ(settings.screenDimDelay(), 10);
    EXPECT_DOUBLE_EQ(settings.alarmVolume(), 0.2);
    EXPECT_DOUBLE_EQ(settings.soundscapeVolume(), 0.1);
    EXPECT_DOUBLE_EQ(settings.userWeight(), 0.0);
}

TEST_F(AppSettingsTest, WritesPersistAcrossInstancesAndSignal) {
    {
        // The block ends the first object and its store before the file is opened again.
        AppSettings settings(makeStore());
        QSignalSpy spy(&settings, &AppSettings::valueChanged);
        settings.setScreenDimDelay(30);
        settings.setAppLanguage("en");
        settings.setUserWeight(81.5);
        settings.setReminderEnabled(true);
        // Four setters, four signals: one for each write, in call order, with the key as first
        // argument.
        ASSERT_EQ(spy.count(), 4);
        EXPECT_EQ(spy.at(0).at(0).toString(), "screenDimDelay");
    }
    AppSettings reopened(makeStore());
    EXPECT_EQ(reopened.screenDimDelay(), 30);
    EXPECT_EQ(reopened.appLanguage(), "en");
    EXPECT_DOUBLE_EQ(reopened.userWeight(), 81.5);
    EXPECT_TRUE(reopened.reminderEnabled());
}

// A dragged slider's steps reach the file once, after the burst; reads see each step at once, and
// what is held back is written by flush() or when the settings go.
TEST_F(AppSettingsTest, DeferredWritesReachTheFileAfterTheBurst) {
    // Reads the file itself, because another QSettings on the same path in this process would
    // already see values not yet written.
    const auto onDisk = [this] {
        QFile file(dir.filePath("settings.ini"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    AppSettings settings(makeStore());
    settings.deferWrites(30);
    for (double volume : {0.3, 0.4, 0.5})
        settings.setAlarmVolume(volume);
    EXPECT_DOUBLE_EQ(settings.alarmVolume(), 0.5);
    QCoreApplication::processEvents(); // where QSettings would sync by itself
    EXPECT_FALSE(onDisk().contains("alarmVolume")) << "a step was written before the burst ended";
    // qWaitFor keeps the event loop running, so the delayed write can happen, and returns once the
    // value is there; 5000 ms is only the upper limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return onDisk().contains("alarmVolume=0.5"); }, 5000));

    settings.setAlarmVolume(0.7);
    settings.flush();
    EXPECT_TRUE(onDisk().contains("alarmVolume=0.7"));
    {
        AppSettings other(makeStore());
        // A delay this much longer than the one above should not run out inside the block, which
        // leaves the write to the destructor.
        other.deferWrites(60'000);
        other.setAlarmVolume(0.9);
    }
    EXPECT_TRUE(onDisk().contains("alarmVolume=0.9"));
}

TEST_F(AppSettingsTest, ValueOfAnotherTypeReadsAsDefault) {
    {
        QSettings raw(dir.filePath("settings.ini"), QSettings::IniFormat);
        raw.setValue("screenDimDelay", "soon");
        raw.setValue("disclaimerEnabled", "perhaps");
        raw.setValue("alarmVolume", "loud");
        raw.setValue("colorSkin", QStringList{"a", "b"});
        // Qt parses "nan" as a valid double, so a successful conversion alone does not make a
        // value usable; it must still read as the default 0.
        raw.setValue("userHeight", "nan");
    }
    AppSettings settings(makeStore());
    EXPECT_EQ(settings.screenDimDelay(), 10);
    EXPECT_TRUE(settings.disclaimerEnabled());
    EXPECT_DOUBLE_EQ(settings.alarmVolume(), 0.2);
    EXPECT_EQ(settings.colorSkin(), "Dreamy Sky");
    EXPECT_DOUBLE_EQ(settings.userHeight(), 0.0);
}

TEST_F(AppSettingsTest, GarbageFileNeverCrashes) {
    QFile file(dir.filePath("settings.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    static const char garbage[] = "\x00\xff[[[=\n==\nscreenDimDelay=\x01\x02\n";
    // The array begins with a zero byte, so its length comes from sizeof and not from a string
    // function, which would stop at once. The 1 taken off is the closing terminator.
    file.write(garbage, sizeof garbage - 1);
    file.close();
    AppSettings settings(makeStore());
    EXPECT_EQ(settings.screenDimDelay(), 10);
    EXPECT_EQ(settings.appLanguage(), "ru");
}

TEST_F(AppSettingsTest, BmiAndCategories) {
    AppSettings settings(makeStore());
    settings.setAppLanguage("en");
    // Weight and height are both unset here, so there is no value at all rather than a zero or a
    // division by zero.
    EXPECT_FALSE(settings.bmi().has_value());
    EXPECT_EQ(settings.bmiCategory(), "Not set");
    settings.setUserWeight(70);
    settings.setUserHeight(175);
    // 70 / 1.75² = 70 / 3.0625 = 22.857.
    EXPECT_NEAR(*settings.bmi(), 22.857, 1e-3);
    EXPECT_EQ(settings.bmiCategory(), "Normal");
    // 81 kg at 180 cm is 25 exactly, as shown ("25.0"), so it is rated as such.
    settings.setUserWeight(81);
    settings.setUserHeight(180);
    // Compared exactly on purpose: a result one rounding error below 25 would be rated "Normal".
    EXPECT_EQ(*settings.bmi(), 25.0);
    EXPECT_EQ(settings.bmiCategory(), "Overweight");
    // The weight of 81 is still set, so a height of zero alone must be enough to give no category.
    settings.setUserHeight(0);
    EXPECT_EQ(settings.bmiCategory(), "Not set");

    // Height 100 cm makes bmi equal the weight, so each boundary is exact.
    const struct {
        // Each class includes its lower limit: 18.4 is still underweight while 18.5 is normal, and
        // 39.9 stays in class II while 40 opens class III.
        double bmi;
        const char* english;
    } cases[] = {{18.4, "Underweight"},     {18.5, "Normal"},           {25, "Overweight"},
                 {30, "Obesity class I"},   {35, "Obesity class II"},   {39.9, "Obesity class II"},
                 {40, "Obesity class III"}};
    settings.setUserHeight(100);
    for (const auto& c : cases) {
        settings.setUserWeight(c.bmi);
        EXPECT_EQ(settings.bmiCategory(), c.english) << c.bmi;
    }
    settings.setAppLanguage("ru");
    // The height is still 100, so the index is 22; the category text follows a language changed on
    // the living object.
    settings.setUserWeight(22);
    EXPECT_EQ(settings.bmiCategory(), "Норма");
}

TEST_F(AppSettingsTest, ReminderTimeStoresHourAndMinute) {
    AppSettings settings(makeStore());
    settings.setReminderTime(QDateTime(QDate(2025, 3, 12), QTime(6, 45)));
    EXPECT_EQ(settings.reminderHour(), 6);
    EXPECT_EQ(settings.reminderMinute(), 45);
    EXPECT_EQ(settings.reminderTime().time(), QTime(6, 45));
}

TEST(SettingsEnums, RawValuesAndOrder) {
    // 0 and 6 are no sensitivity levels, and an unknown raw value gives an empty optional, not the
    // nearest case.
    EXPECT_FALSE(enumFromRaw<SensitivityLevel>(0).has_value());
    EXPECT_FALSE(enumFromRaw<SensitivityLevel>(6).has_value());
    EXPECT_EQ(enumFromRaw<SensitivityLevel>(3), SensitivityLevel::medium);
    EXPECT_EQ(enumFromRaw<ColorSkin>(QString("Aurora")), ColorSkin::aurora);
    // Raw strings match by exact case.
    EXPECT_FALSE(enumFromRaw<ColorSkin>(QString("aurora")).has_value());
    // This raw value is Russian text in itself, apart from the translated displayName.
    EXPECT_EQ(rawValue(TimeRange::allTime), "Всё время");
    EXPECT_EQ(rawValue(SleepDelay::fortyFive), 45);
    // Adding or removing a skin changes this count.
    EXPECT_EQ(allCases<ColorSkin>().size(), 8u);
    EXPECT_EQ(allCases<SleepDelay>().back(), SleepDelay::sixty);
    EXPECT_EQ(accentColor(ColorSkin::sunset), (SkinColor{1.0, 0.45, 0.2}));
    EXPECT_STREQ(secondaryAccent(ColorSkin::ocean).systemName, "blue");
}

TEST(Localization, EnglishOnlyForExactlyEn) {
    EXPECT_TRUE(isEnglishLanguage("en"));
    for (const char* other : {"ru", "de", "", "EN", "fr"})
        EXPECT_FALSE(isEnglishLanguage(other)) << other;
}

// AppSettingsTest is already a testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class LanguageNames : public AppSettingsTest,
                      public ::testing::WithParamInterface<std::pair<const char*, bool>> {};

TEST_P(LanguageNames, NamesFollowTheLanguageRule) {
    auto [language, english] = GetParam();
    // The shared settings outlive this test within the process, so the language is put back at the
    // end. The checks between are EXPECTs, which carry on after a failure; a failing ASSERT would
    // return before the restore.
    const QString saved = AppSettings::shared().appLanguage();
    AppSettings::shared().setAppLanguage(language);
    EXPECT_EQ(displayName(SleepDelay::fortyFive), english ? "45 min" : "45 мин");
    EXPECT_EQ(displayName(SleepDelay::none), english ? "None" : "Нет");
    EXPECT_EQ(localizedName(ColorSkin::dreamySky), english ? "Dreamy Sky" : "Лунная ночь");
    EXPECT_EQ(displayName(TimeRange::week), english ? "7 days" : "7 дней");
    EXPECT_EQ(localizedName(SensitivityLevel::veryHigh), english ? "Very high" : "Очень высокая");
    AppSettings::shared().setAppLanguage(saved);
}

// "fr" and the empty string expect the Russian names: any language other than "en" falls back to
// Russian.
INSTANTIATE_TEST_SUITE_P(Languages, LanguageNames,
                         ::testing::Values(std::pair{"en", true}, std::pair{"ru", false},
                                           std::pair{"fr", false}, std::pair{"", false}));
} // namespace
