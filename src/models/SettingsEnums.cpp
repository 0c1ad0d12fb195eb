/*
 * Supplies the display texts of the settings enumerations and the colours of the skins. Texts go
 * through localized() or isEnglish(), so they follow the current language on each call. Skins and
 * time ranges use the enum value as an index into a table, so those tables must keep the
 * declaration order.
 */
#include "models/SettingsEnums.h"
#include "models/Localization.h"

QString localizedName(SensitivityLevel level) {
    switch (level) {
    case SensitivityLevel::veryLow: return localized("Very low", "Очень низкая");
    case SensitivityLevel::low: return localized("Low", "Низкая");
    case SensitivityLevel::medium: return localized("Medium", "Средняя");
    case SensitivityLevel::high: return localized("High", "Высокая");
    case SensitivityLevel::veryHigh: return localized("Very high", "Очень высокая");
    }
    return {};
}

// The raw value is the number of minutes, so fortyFive gives "45 min"; none is handled first
// because it would otherwise read "0 min".
QString displayName(SleepDelay delay) {
    if (delay == SleepDelay::none)
        return localized("None", "Нет");
    return QString::number(rawValue(delay)) + localized(" min", " мин");
}

QString localizedName(AppTheme theme) {
    switch (theme) {
    case AppTheme::light: return localized("Light", "Светлая");
    case AppTheme::dark: return localized("Dark", "Тёмная");
    case AppTheme::system: return localized("System", "Системная");
    }
    return {};
}

namespace {
struct SkinInfo {
    const char* english;
    const char* russian;
    SkinColor accent;
    SkinColor secondary;
};

// Rows follow the order of ColorSkin and the index is not range-checked, so a new skin needs its
// row at the same position. Ocean uses named system colours, so its zero components do not mean
// black. The table is static, which keeps the returned reference valid.
const SkinInfo& skinInfo(ColorSkin skin) {
    static const std::array<SkinInfo, 8> table{{
        {"Dreamy Sky", "Лунная ночь", {0.55, 0.75, 0.95}, {0.85, 0.9, 1.0}},
        {"Ocean", "Океан", {0, 0, 0, "cyan"}, {0, 0, 0, "blue"}},
        {"Sunset", "Закат", {1.0, 0.45, 0.2}, {1.0, 0.3, 0.5}},
        {"Forest", "Лес", {0.2, 0.75, 0.4}, {0.4, 0.6, 0.2}},
        {"Lavender", "Лаванда", {0.65, 0.45, 0.9}, {0.85, 0.6, 1.0}},
        {"Cherry", "Вишня", {0.9, 0.2, 0.35}, {1.0, 0.4, 0.5}},
        {"Midnight", "Полночь", {0.3, 0.4, 0.9}, {0.15, 0.2, 0.6}},
        {"Aurora", "Северное сияние", {0.1, 0.85, 0.7}, {0.3, 0.6, 0.9}},
    }};
    return table[static_cast<std::size_t>(skin)];
}
} // namespace

QString localizedName(ColorSkin skin) {
    return localized(skinInfo(skin).english, skinInfo(skin).russian);
}
SkinColor accentColor(ColorSkin skin) { return skinInfo(skin).accent; }
SkinColor secondaryAccent(ColorSkin skin) { return skinInfo(skin).secondary; }

// The raw values of TimeRange are already the Russian texts, so only English needs a table, in the
// order of the cases.
QString displayName(TimeRange range) {
    static const std::array<const char*, 4> english{"7 days", "30 days", "3 months", "All time"};
    return isEnglish() ? QString::fromUtf8(english[static_cast<std::size_t>(range)])
                       : rawValue(range);
}
