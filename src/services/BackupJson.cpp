/*
 * Moves the backup settings between AppSettings and a struct of optionals. from() fills each
 * optional from the live settings, while applyTo() goes the other way and tests each value against
 * its domain before it calls the setter. The order of keys() is shared state in effect: applyTo()
 * uses it to turn a position in its result array back into a key name.
 */
#include "services/BackupJson.h"
#include "models/AppSettings.h"
#include "models/SettingsDomains.h"

const QStringList& BackupSettingsValues::keys() {
    static const QStringList all{
        QStringLiteral("userWeight"),     QStringLiteral("userHeight"),
        QStringLiteral("sensitivityLevel"), QStringLiteral("recordingMode"),
        QStringLiteral("storageLimitMB"), QStringLiteral("colorSkin"),
        QStringLiteral("appTheme"),       QStringLiteral("disclaimerEnabled"),
        QStringLiteral("screenDimDelay")};
    return all;
}

BackupSettingsValues BackupSettingsValues::from(const AppSettings& s) {
    BackupSettingsValues v;
    v.userWeight = s.userWeight();
    v.userHeight = s.userHeight();
    v.sensitivityLevel = s.sensitivityLevel();
    v.recordingMode = s.recordingMode();
    v.storageLimitMB = s.storageLimitMB();
    v.colorSkin = s.colorSkin();
    v.appTheme = s.appTheme();
    v.disclaimerEnabled = s.disclaimerEnabled();
    v.screenDimDelay = s.screenDimDelay();
    return v;
}

namespace {
/// Applies one value when it is there and in its domain; true when applied.
template <typename T, typename Valid, typename Set>
bool applyOne(const std::optional<T>& value, Valid valid, Set set) {
    // The empty test comes first because the domain check needs a value to look at.
    if (!value || !valid(*value))
        return false;
    set(*value);
    return true;
}

// Serves as the domain check of disclaimerEnabled, for which both values are acceptable.
bool any(bool) { return true; }
} // namespace

QStringList BackupSettingsValues::applyTo(AppSettings& s) const {
    // The entries must stand in the order of keys(), since the loop below pairs the two by index.
    // A setting added or moved in one list has to change in the other too, or the wrong key is
    // reported.
    const bool applied[] = {
        applyOne(userWeight, SettingsDomain::userWeight, [&](double v) { s.setUserWeight(v); }),
        applyOne(userHeight, SettingsDomain::userHeight, [&](double v) { s.setUserHeight(v); }),
        applyOne(sensitivityLevel, SettingsDomain::sensitivityLevel, [&](int v) { s.setSensitivityLevel(v); }),
        applyOne(recordingMode, SettingsDomain::recordingMode, [&](const QString& v) { s.setRecordingMode(v); }),
        applyOne(storageLimitMB, SettingsDomain::storageLimitMB, [&](int v) { s.setStorageLimitMB(v); }),
        applyOne(colorSkin, SettingsDomain::colorSkin, [&](const QString& v) { s.setColorSkin(v); }),
        applyOne(appTheme, SettingsDomain::appTheme, [&](const QString& v) { s.setAppTheme(v); }),
        applyOne(disclaimerEnabled, any, [&](bool v) { s.setDisclaimerEnabled(v); }),
        applyOne(screenDimDelay, SettingsDomain::screenDimDelay, [&](int v) { s.setScreenDimDelay(v); }),
    };
    QStringList notApplied;
    // A key the backup lacked is not reported. If screenDimDelay came as text, its optional is
    // empty but present has the key, so applied[8] is false and the key is returned.
    for (qsizetype i = 0; i < keys().size(); ++i)
        if (!applied[i] && present.contains(keys()[i]))
            notApplied.append(keys()[i]);
    return notApplied;
}
