/*
 * Pins the numbers and texts that RecordRules returns for the level meter, waveform, pulsing dot,
 * swipe, cards and failure messages, and the tiles that pickerTiles builds from stored factors.
 * The tests pass plain values and compare the results, so they need no window, store or running
 * clock. Nothing is shared between them through a fixture; only the last test touches process-wide
 * state, the language in AppSettings::shared().
 */
#include "app/FactorsCatalog.h"
#include "app/RecordRules.h"
#include "models/AppSettings.h"
#include <QEasingCurve>
#include <cmath>
#include <gtest/gtest.h>

TEST(RecordRules, MeterBarsAtHalfLevel) {
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        // The comparison includes the level itself: bar 15 of 30 sits exactly at 0.5 and is lit,
        // so half level lights 16 bars, 0 to 15.
        EXPECT_EQ(RecordRules::vuBarLit(i, 30, 0.5), i <= 15);
        const char* colour = i < 15 ? "green" : i < 23 ? "yellow" : "red";
        EXPECT_EQ(RecordRules::vuBarColorName(i, 30), colour);
    }
    // Silence still leaves bar 0 lit, since its own position 0 / 30 is not above the level.
    EXPECT_FALSE(RecordRules::vuBarLit(1, 30, 0.0));
    EXPECT_TRUE(RecordRules::vuBarLit(0, 30, 0.0));
}

TEST(RecordRules, WaveformGeometry) {
    struct Case {
        int count;
        double width, slot, bar;
    };
    // A count of 0 is treated as 1, which avoids a division by zero. A bar is its slot less a gap
    // of 1: 350 / 100 gives 3.5 and 2.5. Neither goes below 1, so 200 bars in 300 get slot 1.5 but
    // bar 1, and 600 bars get slots of 1 instead of 0.5.
    for (const Case& c : {Case{1, 300, 300, 299}, Case{0, 300, 300, 299}, Case{200, 300, 1.5, 1},
                          Case{600, 300, 1, 1}, Case{100, 350, 3.5, 2.5}}) {
        SCOPED_TRACE(c.count);
        EXPECT_DOUBLE_EQ(RecordRules::waveformSlotWidth(c.count, c.width), c.slot);
        EXPECT_DOUBLE_EQ(RecordRules::waveformBarWidth(c.count, c.width), c.bar);
    }
    // The height is level times available height, 0.5 * 80 = 40, with a floor of 2 that also
    // catches a negative level or a negative height.
    EXPECT_DOUBLE_EQ(RecordRules::waveformBarHeight(0.5, 80), 40);
    EXPECT_DOUBLE_EQ(RecordRules::waveformBarHeight(0.0, 80), 2);
    EXPECT_DOUBLE_EQ(RecordRules::waveformBarHeight(-0.3, 80), 2);
    EXPECT_DOUBLE_EQ(RecordRules::waveformBarHeight(0.5, -10), 2);
    // Comparisons with NaN are false, so a floor written as std::max(value, 2.0) would hand the
    // NaN back.
    EXPECT_DOUBLE_EQ(RecordRules::waveformBarHeight(std::nan(""), 80), 2);
}

TEST(RecordRules, StatusDotPulsesEasedInAndOutBothWays) {
    const QEasingCurve easing(QEasingCurve::InOutQuad);
    for (int tenth = 0; tenth <= 40; ++tenth) {
        const double seconds = tenth / 10.0;
        SCOPED_TRACE(seconds);
        const double cycle = std::fmod(seconds, 1.6);
        // The expected value is rebuilt with Qt's own curve: 0.8 s down and 0.8 s back. At 2.0 s
        // the cycle is at 0.4, way is 0.5, the curve gives 0.5 and the scale is 0.8.
        const double way = cycle <= 0.8 ? cycle / 0.8 : (1.6 - cycle) / 0.8;
        EXPECT_NEAR(RecordRules::statusDotScale(seconds), 1 - 0.4 * easing.valueForProgress(way), 1e-9);
    }
    EXPECT_DOUBLE_EQ(RecordRules::statusDotScale(0.8), 0.6);
    EXPECT_DOUBLE_EQ(RecordRules::statusDotScale(1.6), 1);
}

TEST(RecordRules, SwipeStopsFromThreeQuartersOfTheTravel) {
    // The travel is 8 less than the plain difference 280 - 56 = 224. Three quarters of 216 is 162,
    // and reaching that point exactly already completes the swipe.
    const double travel = RecordRules::swipeTravel(280, 56);
    EXPECT_DOUBLE_EQ(travel, 216);
    EXPECT_FALSE(RecordRules::swipeCompletes(161, travel, 0.75));
    EXPECT_TRUE(RecordRules::swipeCompletes(162, travel, 0.75));
    EXPECT_TRUE(RecordRules::swipeCompletes(216, travel, 0.75));
}

TEST(RecordRules, CardValues) {
    EXPECT_EQ(RecordRules::factorsValue(3, true), "3 selected");
    EXPECT_EQ(RecordRules::factorsValue(0, false), "0 выбрано");
    struct Case {
        const char* sound;
        int delay;
        bool english;
        const char* text;
    };
    // A delay of 0 is left out, a delay without a sound gets a label of its own, and only when
    // both are missing does the card say that nothing is set.
    for (const Case& c : {Case{"Rain", 20, true, "Rain • 20 min"}, Case{"Дождь", 45, false, "Дождь • 45 мин"},
                          Case{"Rain", 0, true, "Rain"}, Case{"", 10, true, "Delay 10 min"},
                          Case{"", 60, false, "Задержка 60 мин"}, Case{"", 0, true, "Not set"},
                          Case{"", 0, false, "Не установлено"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RecordRules::sleepSoundsValue(QString::fromUtf8(c.sound), c.delay, c.english),
                  QString::fromUtf8(c.text));
    }
    const QDateTime seven(QDate(2025, 3, 1), QTime(7, 5));
    EXPECT_EQ(RecordRules::alarmValue(true, seven, true), "07:05");
    // When the alarm is off its time is ignored, even though a valid one is passed.
    EXPECT_EQ(RecordRules::alarmValue(false, seven, true), "Off");
    EXPECT_EQ(RecordRules::alarmValue(false, seven, false), "Выключен");
}

TEST(RecordRules, SleepSoundNotesInTheirOrder) {
    struct Case {
        bool sound;
        int delay;
        const char* icon;
        const char* start;
    };
    // The sound decides first and the delay second; a sound without a delay is the case that
    // warns. With neither, the map is empty.
    for (const Case& c :
         {Case{true, 20, "info.circle", "Sound will play for 20 min while you fall asleep, then fade out"},
          Case{true, 0, "exclamationmark.triangle.fill", "Sounds and snore recording cannot work"},
          Case{false, 45, "timer", "Recording will start after 45 min delay."}}) {
        SCOPED_TRACE(c.icon);
        const QVariantMap note = RecordRules::sleepSoundNote(c.sound, c.delay, true);
        EXPECT_EQ(note.value("icon").toString(), c.icon);
        EXPECT_TRUE(note.value("text").toString().startsWith(QString::fromUtf8(c.start)));
    }
    EXPECT_TRUE(RecordRules::sleepSoundNote(false, 0, true).isEmpty());
    EXPECT_EQ(RecordRules::sleepSoundNote(false, 10, false).value("text").toString(),
              QString::fromUtf8("Запись начнётся через 10 мин."));
}

TEST(RecordRules, NightProblemsSaySo) {
    // Known device errors are replaced by advice, while an unrecognised reason, such as the folder
    // one below, is passed through unchanged.
    EXPECT_EQ(RecordRules::startFailure("no audio input device", true),
              "The night could not start: No microphone was found. Connect one and try again.");
    EXPECT_TRUE(RecordRules::startFailure("the audio input device cannot be opened", true)
                    .contains("busy"));
    EXPECT_EQ(RecordRules::startFailure("cannot create the folder /x", true),
              "The night could not start: cannot create the folder /x");
    // No reason and no lost clips means no warning. Either one alone is enough for a text, and the
    // part for the missing one is dropped, so a count without a reason ends in a full stop instead
    // of a colon.
    EXPECT_TRUE(RecordRules::storageWarning("", 0, true).isEmpty());
    EXPECT_EQ(RecordRules::storageWarning("disk full", 2, true),
              "This night is not being saved (2 clips lost): disk full");
    EXPECT_EQ(RecordRules::storageWarning("", 1, true), "This night is not being saved (1 clips lost).");
    // The fourth argument selects the milder wording, that part of the night could not be saved.
    EXPECT_EQ(RecordRules::storageWarning("database is locked", 0, false, true),
              "Часть этой ночи не удалось сохранить: database is locked");
}

TEST(FactorsCatalogTiles, BuiltInsFromTheCatalogueThenCustomItemsAsTyped) {
    // The built-in name below is compared in English, so the language must be set before the tiles
    // are built.
    AppSettings::shared().setAppLanguage("en");
    const std::vector<FactorPtr> stored{
        std::make_shared<Factor>("alcohol", QString::fromUtf8("Алкоголь"), "wineglass.fill", false, true),
        std::make_shared<Factor>("C1", " Late tea ", "cup.and.saucer.fill", true, true)};
    const QVariantList tiles = pickerTiles(Factor::defaults(), stored);
    // The stored "alcohol" matches a built-in and adds no second tile; only "C1" does, after the
    // built-ins and with its spaces untrimmed.
    ASSERT_EQ(tiles.size(), qsizetype(Factor::defaults().size() + 1));
    EXPECT_EQ(tiles.front().toMap().value("name").toString(), "Nasal congestion");
    EXPECT_EQ(tiles.back().toMap().value("id").toString(), "C1");
    EXPECT_EQ(tiles.back().toMap().value("name").toString(), " Late tea ");
    EXPECT_EQ(FactorsCatalog::availableIcons().size(), 20);
}
