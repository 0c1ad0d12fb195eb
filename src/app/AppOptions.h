#pragma once
// The app's command line:
// `dormivox [--data-dir DIR] [--screenshots DIR] [--audio-input FILE] [--start-night]`.
#include <QString>
#include <QStringList>
#include <optional>

struct AppOptions {
    QString dataDir;        ///< empty: the app's own data directory
    QString screenshotDir;  ///< set: render every screen into DIR and quit
    QString audioInput;     ///< set: nights record this file, replayed in real time, not the microphone
    bool startNight = false; ///< start a night as soon as the window is shown
};

/// The options, or no value with *error set (the text to print) when they cannot be used.
std::optional<AppOptions> parseAppOptions(const QStringList& arguments, QString* error);
/// Points the store, the audio, the log and the settings at DIR (created when missing).
bool applyAppDataDirectory(const QString& dir, QString* error);
