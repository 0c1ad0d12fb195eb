#pragma once
// What a backup carries besides the nights: the body, recording and appearance settings.
#include <QString>
#include <optional>

class AppSettings;

/// The nine settings of a backup. Written complete; read back with only the members that were
/// present with the right type.
struct BackupSettingsValues {
    std::optional<double> userWeight;
    std::optional<double> userHeight;
    std::optional<int> sensitivityLevel;
    std::optional<QString> recordingMode;
    std::optional<int> storageLimitMB;
    std::optional<QString> colorSkin;
    std::optional<QString> appTheme;
    std::optional<bool> disclaimerEnabled;
    std::optional<int> screenDimDelay;

    static BackupSettingsValues from(const AppSettings& settings);
    /// Stores each present value in the setting of the same name, unchecked.
    void applyTo(AppSettings& settings) const;
};
