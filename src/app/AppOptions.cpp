/*
 * Turns the command line into an AppOptions value and points the app's data at another directory.
 * Both functions report failure through their result and leave the text in *error, printing
 * nothing themselves.
 */
#include "app/AppOptions.h"
#include "models/AppPaths.h"
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

std::optional<AppOptions> parseAppOptions(const QStringList& arguments, QString* error) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Dormivox: a snoring and breathing monitor."));
    parser.addHelpOption();
    const QCommandLineOption dataDir(QStringLiteral("data-dir"),
                                     QStringLiteral("Keep the store, the audio and the settings in "
                                                    "DIR instead of the app's own data directory."),
                                     QStringLiteral("DIR"));
    const QCommandLineOption shots(QStringLiteral("screenshots"),
                                   QStringLiteral("Render every screen into PNG files in DIR, "
                                                  "then quit."),
                                   QStringLiteral("DIR"));
    const QCommandLineOption audioInput(
        QStringLiteral("audio-input"),
        QStringLiteral("Record nights from FILE (any audio file) instead of the microphone, "
                       "replayed in real time; the night stops at the end of the file."),
        QStringLiteral("FILE"));
    const QCommandLineOption startNight(QStringLiteral("start-night"),
                                        QStringLiteral("Start a night as soon as the window opens."));
    parser.addOptions({dataDir, shots, audioInput, startNight});
    // parse() only reports, whereas process() would print the message and exit the program itself.
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return std::nullopt;
    }
    // Help takes the same way out as an error, with the help text in *error. It comes before the
    // file check, so a bad --audio-input does not hide it.
    if (parser.isSet(QStringLiteral("help"))) {
        *error = parser.helpText();
        return std::nullopt;
    }
    AppOptions options{parser.value(dataDir), parser.value(shots), parser.value(audioInput),
                       parser.isSet(startNight)};
    // An empty value, as in --audio-input=, counts as leaving the option out.
    if (!options.audioInput.isEmpty()) {
        const QFileInfo file(options.audioInput);
        if (!file.isFile() || !file.isReadable()) {
            *error = options.audioInput + QStringLiteral(": no such readable audio file");
            return std::nullopt;
        }
        // Made absolute so that a later change of the working directory cannot point it at another
        // file.
        options.audioInput = file.absoluteFilePath();
    }
    return options;
}

bool applyAppDataDirectory(const QString& dir, QString* error) {
    const QString absolute = QFileInfo(dir).absoluteFilePath();
    // mkpath() also succeeds for a directory that already exists, so writing is checked
    // separately. On failure neither path below has been changed.
    if (!QDir().mkpath(absolute) || !QFileInfo(absolute).isWritable()) {
        *error = absolute + QStringLiteral(": cannot create or write the data directory");
        return false;
    }
    // Call this before any QSettings object is created: setPath() does not affect existing ones.
    setDocumentsDirectory(absolute);
    // The settings travel with the data, as with dormivox-cli --data-dir.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, absolute);
    return true;
}
