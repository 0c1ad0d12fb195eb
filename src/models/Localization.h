#pragma once
// The language rule: a text is English exactly when the setting appLanguage is "en", Russian for
// "ru" and for every other stored value. Decided at each call so a change applies at once.
#include <QDate>
#include <QString>

bool isEnglish();
bool isEnglishLanguage(const QString& appLanguage);

/// Picks the English or Russian text (both UTF-8) by the current language.
QString localized(const char* english, const char* russian);
/// Same, for an explicit language value.
QString localized(const char* english, const char* russian, const QString& appLanguage);

/// The date in the language's long form: "Wednesday, March 12, 2025" (en_US) or
/// "среда, 12 марта 2025 г." (ru_RU); empty for an invalid date.
QString longDate(const QDate& date, bool english);
