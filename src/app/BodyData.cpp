/*
 * Passes typed height and weight to AppSettings and works every property out from what is stored
 * there. It keeps no copy, so forwarding the settings' change signal as changed() is enough to
 * refresh all bindings.
 */
#include "app/BodyData.h"
#include "models/AppSettings.h"
#include "models/DecimalEntry.h"
#include "models/Localization.h"
#include "viewmodels/SettingsFormat.h"

BodyData::BodyData(QObject* parent) : QObject(parent) {
    connect(&AppSettings::shared(), &AppSettings::changed, this, &BodyData::changed);
}

QString BodyData::normalized(const QString& text) { return normalizedDecimalEntry(text); }

bool BodyData::enterHeight(const QString& text) {
    // Normalised first, so "72,5" is read as 72.5. Text that is no number leaves the stored value
    // alone.
    const auto value = parseDecimalEntry(normalizedDecimalEntry(text));
    if (value)
        AppSettings::shared().setUserHeight(*value);
    return value.has_value();
}

bool BodyData::enterWeight(const QString& text) {
    const auto value = parseDecimalEntry(normalizedDecimalEntry(text));
    if (value)
        AppSettings::shared().setUserWeight(*value);
    return value.has_value();
}

bool BodyData::complete() const {
    const AppSettings& s = AppSettings::shared();
    return s.userHeight() > 0 && s.userWeight() > 0;
}

bool BodyData::hasBMI() const { return AppSettings::shared().bmi().has_value(); }

QString BodyData::formattedBMI() const {
    const auto bmi = AppSettings::shared().bmi();
    if (!bmi)
        return {};
    return localized("BMI", "ИМТ") + QStringLiteral(": ") + SettingsFormat::bmi(*bmi);
}

bool BodyData::overweight() const {
    const auto bmi = AppSettings::shared().bmi();
    // Exactly 25 counts and 24.9 does not; without a BMI the answer is false.
    return bmi && *bmi >= 25;
}
