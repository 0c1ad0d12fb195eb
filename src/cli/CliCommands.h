#pragma once
// The commands of dormivox-cli, one function per command, grouped by file: store commands
// (CliStoreCommands.cpp), the chart (CliChartCommand.cpp), the demo night and the sleep sounds
// (CliDemoCommand.cpp) and the analysis of recordings (CliAnalyzeCommands.cpp). Each takes the
// arguments after the command name and returns the process exit code.
#include <QStringList>
#include <vector>

namespace cli {

struct Command {
    const char* name;
    const char* summary;
    int (*run)(const QStringList& args);
    bool needsGui; ///< draws text with QPainter, so it needs a QGuiApplication
};

const std::vector<Command>& commands();
/// Picks the command from argv and runs it inside the right kind of application.
int runMain(int argc, char* argv[]);

int runList(const QStringList& args);
int runReport(const QStringList& args);
int runExportCsv(const QStringList& args);
int runBackup(const QStringList& args);
int runImport(const QStringList& args);
int runDelete(const QStringList& args);
int runChart(const QStringList& args);
int runDemoNight(const QStringList& args);
int runSleepSound(const QStringList& args);
int runAnalyze(const QStringList& args);
int runClassify(const QStringList& args);

} // namespace cli
