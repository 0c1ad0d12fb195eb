/*
 * Declares the settings enumerations and ties each to its raw values by position. An enumerator's
 * number is its index in the RawValues table, so cases and table entries must be added or moved
 * together. Code converts with rawValue() and enumFromRaw() from RawEnum.h.
 */
#pragma once
// Enumerations whose raw values the settings hold, plus the trends period choice.
#include "models/RawEnum.h"

// Raw values start at 1 but enumerators at 0: medium is 2 with raw value 3, so a plain cast gives
// the wrong level.
enum class SensitivityLevel { veryLow, low, medium, high, veryHigh };
enum class SleepDelay { none, ten, twenty, thirty, fortyFive, sixty };
enum class AppTheme { light, dark, system };
// This order also indexes the colour table behind accentColor() and secondaryAccent().
enum class ColorSkin { dreamySky, ocean, sunset, forest, lavender, cherry, midnight, aurora };
enum class AppLanguage { ru, en };
enum class TimeRange { week, month, threeMonths, allTime };

template <> struct RawValues<SensitivityLevel> {
    static constexpr std::array<int, 5> values{1, 2, 3, 4, 5};
};
// Matched by the int overload of enumFromRaw(): 30 gives thirty, 15 gives no value.
template <> struct RawValues<SleepDelay> {
    static constexpr std::array<int, 6> values{0, 10, 20, 30, 45, 60};
};
template <> struct RawValues<AppTheme> {
    static constexpr std::array<std::string_view, 3> values{"Light", "Dark", "System"};
};
template <> struct RawValues<ColorSkin> {
    static constexpr std::array<std::string_view, 8> values{
        "Dreamy Sky", "Ocean", "Sunset", "Forest", "Lavender", "Cherry", "Midnight", "Aurora"};
};
template <> struct RawValues<AppLanguage> {
    static constexpr std::array<std::string_view, 2> values{"ru", "en"};
};
// These strings double as the Russian display texts in displayName(), so rewording one changes
// both the raw value and what is shown.
template <> struct RawValues<TimeRange> {
    static constexpr std::array<std::string_view, 4> values{"7 дней", "30 дней", "3 месяца",
                                                            "Всё время"};
};

/// An opaque sRGB colour (components 0…1), or a named system colour when systemName is set.
struct SkinColor {
    double red = 0, green = 0, blue = 0;
    // Not owned: it must point to text that outlives the colour, such as a string literal.
    const char* systemName = nullptr;
    bool operator==(const SkinColor&) const = default;
};

QString localizedName(SensitivityLevel level);
QString displayName(SleepDelay delay);
QString localizedName(AppTheme theme);
QString localizedName(ColorSkin skin);
// Check systemName before using the components; for ocean they are all zero.
SkinColor accentColor(ColorSkin skin);
SkinColor secondaryAccent(ColorSkin skin);
QString displayName(TimeRange range);
