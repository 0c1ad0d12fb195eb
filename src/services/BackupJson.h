#pragma once
// What a backup carries besides the nights: the body, recording and appearance settings.
#include <QString>
#include <QStringList>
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
    /// The keys of the nine that the file had, whatever their values (filled by the reader).
    QStringList present;

    /// The nine keys, in the order of the table above.
    static const QStringList& keys();
    static BackupSettingsValues from(const AppSettings& settings);
    /// Stores each present value that lies in its setting's domain (SettingsDomains.h) in the
    /// setting of the same name. Returns the keys present in the file but not applied (a value
    /// of another type or outside the domain); those settings keep their current values.
    QStringList applyTo(AppSettings& settings) const;
};
