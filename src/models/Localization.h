#pragma once
// The language rule: a text is English exactly when the setting appLanguage is "en", Russian for
// "ru" and for every other stored value. Decided at each call so a change applies at once.
#include <QString>

bool isEnglish();
bool isEnglishLanguage(const QString& appLanguage);

/// Picks the English or Russian text (both UTF-8) by the current language.
QString localized(const char* english, const char* russian);
/// Same, for an explicit language value.
QString localized(const char* english, const char* russian, const QString& appLanguage);
