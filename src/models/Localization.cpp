/*
 * Picks between paired English and Russian texts and formats dates to match, reading the setting
 * anew for each call that is not given a language.
 */
#include "models/Localization.h"
#include "models/AppSettings.h"
#include <QLocale>

bool isEnglishLanguage(const QString& appLanguage) { return appLanguage == QLatin1String("en"); }

bool isEnglish() { return isEnglishLanguage(AppSettings::shared().appLanguage()); }

QString localized(const char* english, const char* russian) {
    return QString::fromUtf8(isEnglish() ? english : russian);
}

QString localized(const char* english, const char* russian, const QString& appLanguage) {
    return QString::fromUtf8(isEnglishLanguage(appLanguage) ? english : russian);
}

QString longDate(const QDate& date, bool english) {
    // Naming the country as well as the language keeps the system's own region out of the format.
    const QLocale locale(english ? QLocale::English : QLocale::Russian,
                         english ? QLocale::UnitedStates : QLocale::Russia);
    return date.isValid() ? locale.toString(date, QLocale::LongFormat) : QString();
}
