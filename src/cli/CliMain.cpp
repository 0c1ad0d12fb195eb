#include "cli/CliCommands.h"
#include "cli/CliSupport.h"
#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace cli {

const std::vector<Command>& commands() {
    // Built on the first call and kept until the process ends, so the pointers that findCommand
    // returns stay valid. The last field is needsGui.
    static const std::vector<Command> all{
        {"analyze", "turn recordings into stored nights", runAnalyze, false},
        {"classify", "print each 5-second segment's verdict as CSV (nothing stored)", runClassify, false},
        {"list", "list the stored nights", runList, false},
        {"report", "print a night's report, or write it as a PDF", runReport, true},
        {"chart", "draw a night's chart as a PNG picture", runChart, true},
        {"export-csv", "write a night's segments, or all nights, as CSV", runExportCsv, false},
        {"backup", "write every night and the main settings as a JSON backup", runBackup, false},
        {"import", "read a JSON backup into the store", runImport, false},
        {"delete", "delete a night, or only its audio", runDelete, false},
        {"demo-night", "write a synthetic night as a WAV file", runDemoNight, false},
        {"sleep-sound", "write one of the app's sleep-sound loops as a CAF file", runSleepSound, false},
    };
    return all;
}

namespace {

void printUsage() {
    QString text = QStringLiteral(
        "Usage: dormivox-cli COMMAND [OPTIONS]\n\n"
        "Dormivox snoring and breathing monitor, headless: runs the night pipeline on\n"
        "recordings and works with the stored nights.\n\nCommands:\n");
    // The width of -12 pads names on the right, so the summaries line up. The longest name,
    // sleep-sound, has 11 characters; one of 12 or more would touch its summary.
    for (const Command& c : commands())
        text += QStringLiteral("  %1%2\n").arg(QLatin1String(c.name), -12).arg(QLatin1String(c.summary));
    text += QStringLiteral(
        "\nOptions:\n  --help       show this help (or COMMAND --help for a command's own)\n"
        "  --version    print the version\n\n"
        "Every command takes --data-dir DIR to keep its store, audio and settings in DIR.\n");
    out(text);
}

const Command* findCommand(const char* name) {
    for (const Command& c : commands())
        if (std::strcmp(c.name, name) == 0)
            return &c;
    return nullptr;
}

// Qt's own warnings (a missing runtime directory and the like) would break the promise of one
// error line on stderr; only its critical messages get through.
void quietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "dormivox-cli: %s\n", message.toUtf8().constData());
}

// argc is a reference because QCoreApplication keeps one to it: the caller's variable and the argv
// array must outlive the returned application. A QT_QPA_PLATFORM that is already set is left
// alone.
std::unique_ptr<QCoreApplication> makeApplication(bool gui, int& argc, char* argv[]) {
    if (!gui)
        return std::make_unique<QCoreApplication>(argc, argv);
    // Pictures are drawn off screen; no display is needed or wanted.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

bool isDataDirOption(const char* arg) {
    // 11 is the length of "--data-dir=", so "--data-dir=D" matches and "--data-directory" does
    // not.
    return std::strcmp(arg, "--data-dir") == 0 || std::strncmp(arg, "--data-dir=", 11) == 0;
}

/// Moves --data-dir given before the command to after it, where the command's parser reads it:
/// "dormivox-cli --data-dir D list" is "dormivox-cli list --data-dir D". The result lives as long
/// as the application that is given it.
std::vector<char*> commandFirst(int argc, char* argv[]) {
    std::vector<char*> global, rest;
    int i = 1;
    // Stops at the first argument that is not this option, which is taken as the command; a
    // --data-dir after it stays where it is.
    while (i < argc && isDataDirOption(argv[i])) {
        global.push_back(argv[i]);
        // The two-word form takes its value along, or D would be mistaken for the command.
        // "--data-dir=D" already carries it.
        if (std::strcmp(argv[i], "--data-dir") == 0 && i + 1 < argc)
            global.push_back(argv[++i]);
        ++i;
    }
    std::vector<char*> ordered{argv[0]};
    ordered.insert(ordered.end(), argv + i, argv + argc);
    if (i < argc) // without a command there is only the usage to print
        ordered.insert(ordered.end(), global.begin(), global.end());
    ordered.push_back(nullptr);
    return ordered;
}

} // namespace

int runMain(int argcIn, char* argvIn[]) {
    static std::vector<char*> ordered = commandFirst(argcIn, argvIn);
    int argc = int(ordered.size()) - 1;
    char** argv = ordered.data();
    const char* first = argc > 1 ? argv[1] : "";
    if (std::strcmp(first, "--version") == 0) {
        std::printf("dormivox-cli %s\n", DORMIVOX_VERSION);
        return 0;
    }
    if (argc < 2 || std::strcmp(first, "--help") == 0 || std::strcmp(first, "help") == 0) {
        printUsage();
        return argc < 2 ? kExitUsage : 0;
    }
    const Command* command = findCommand(first);
    if (!command) {
        std::fprintf(stderr, "dormivox-cli: unknown command \"%s\" (see dormivox-cli --help)\n", first);
        return kExitUsage;
    }
    if (qEnvironmentVariableIsEmpty("DORMIVOX_CLI_QT_MESSAGES"))
        qInstallMessageHandler(quietQtMessages);
    auto app = makeApplication(command->needsGui, argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Dormivox"));
    QCoreApplication::setApplicationName(QStringLiteral("Dormivox"));
    QCoreApplication::setApplicationVersion(QStringLiteral(DORMIVOX_VERSION));
    QStringList args = QCoreApplication::arguments();
    args.erase(args.begin(), args.begin() + 2);
    const int exitCode = command->run(args);
    // What did not reach the standard output is a failure, even of a command that got that far.
    if (const QString error = standardOutputError(); !error.isEmpty()) {
        fail(QStringLiteral("-"), error);
        return exitCode == 0 ? kExitFailure : exitCode;
    }
    return exitCode;
}

} // namespace cli
