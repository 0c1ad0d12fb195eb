/*
 * Picks the English or the Russian string by the app language, and narrows the settings' general
 * valueChanged signal to the one key that matters to these texts.
 */
#include "app/Texts.h"
#include "models/AppSettings.h"
#include "models/Localization.h"

Texts& Texts::shared() {
    static Texts instance;
    return instance;
}

Texts::Texts() {
    connect(&AppSettings::shared(), &AppSettings::valueChanged, this, [this](const QString& key) {
        if (key == QLatin1String("appLanguage"))
            emit languageChanged();
    });
}

QString Texts::language() const { return AppSettings::shared().appLanguage(); }

QString Texts::t(const QString& english, const QString& russian) const {
    return isEnglishLanguage(language()) ? english : russian;
}
