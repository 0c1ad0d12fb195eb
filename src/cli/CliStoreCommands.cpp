// Commands over the stored nights: list, report, export-csv, backup, import, delete.
#include "cli/CliCommands.h"
#include "cli/CliNightJson.h"
#include "cli/CliSupport.h"
#include "models/AppLogger.h"
#include "models/AppSettings.h"
#include "services/DecimalFormat.h"
#include "services/ExportService.h"
#include "services/NightReportPdf.h"
#include "services/SessionAudioStorage.h"
#include "platform/AtomicFile.h"
#include "platform/ConsoleLine.h"
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <functional>

namespace cli {

namespace {

/// Parses, applies --data-dir and opens the store; an exit code when the command must end.
struct StoreCommand {
    CommandLine line;
    // Null until open() succeeds.
    std::unique_ptr<ModelContainer> store;
    bool readOnly; ///< the command only reads the store (and so works where it may not write)

    StoreCommand(const char* name, const char* synopsis, const char* description, bool reads = false)
        : line(QLatin1String(name), QLatin1String(synopsis), QLatin1String(description)),
          readOnly(reads) {}

    // Parses and opens in one go. A command that must check its options in between calls
    // line.parse() and open() itself, as runReport does. As with parse(), an empty result means
    // carry on.
    std::optional<int> start(const QStringList& args, int minPositional, int maxPositional) {
        if (auto exit = line.parse(args, minPositional, maxPositional))
            return exit;
        return open();
    }
    /// After parse(): applies --data-dir and opens the store.
    std::optional<int> open() {
        // This has to come first: openStore() is given no path, so the directory chosen by
        // --data-dir must already be in force.
        if (!applyDataDirectory(line, readOnly))
            return kExitFailure;
        store = openStore(readOnly);
        return store ? std::nullopt : std::optional<int>(kExitFailure);
    }
    /// -o FILE, described alike for every store command that writes one.
    void addOutputOption() { line.addOutputOption(QStringLiteral("Write to FILE.")); }
    /// start() for a command that writes to the required -o FILE, whose absolute path it sets.
    std::optional<int> startWriting(const QStringList& args, int minPositional, int maxPositional,
                                    QString& target) {
        // The option must be declared before parse() can accept it. The store is opened last, so a
        // usage error ends the command before the store is touched.
        addOutputOption();
        if (auto exit = line.parse(args, minPositional, maxPositional))
            return exit;
        if (auto exit = line.requireOutput(target))
            return exit;
        target = outputPath(target);
        return open();
    }
    // Dereferences the store, so call it only after open(), start() or startWriting() has returned
    // empty.
    ModelContext& context() { return store->mainContext(); }
};

/// Lets the export service write into a private folder, then moves the file into place.
int exportTo(const QString& target, ModelContext& context,
             const std::function<std::optional<QString>(const ExportService&)>& produce) {
    // The callback returns the path of the file it made, or nothing on failure. The scratch folder
    // must outlive the move, because the service writes into it.
    QString error;
    const auto scratch = scratchFor(target, &error);
    if (!scratch)
        return fail(target, error);
    const ExportService service(AppSettings::shared(), &context, scratch->path());
    // The callback gives no reason when it fails, so the console lines printed during the export
    // are captured and the last one becomes the error text. The capture must therefore exist
    // before produce() runs.
    const ConsoleCapture reason;
    const std::optional<QString> written = produce(service);
    if (!written)
        return fail(target, reason.lastLine().isEmpty() ? QStringLiteral("the export failed")
                                                        : reason.lastLine());
    if (!moveIntoPlace(*written, target, &error))
        return fail(target, error);
    if (!AtomicFile::writesDirectly(target)) // the data itself may be on the standard output
        out(target + QLatin1Char('\n'));
    // Lines of a successful export say what it had to leave out (a damaged night).
    for (const QString& line : reason.lines())
        fail(target, line);
    // An export that left something out still puts its file in place but ends with a failure code,
    // so a script can tell it from a complete one.
    return reason.lines().isEmpty() ? 0 : kExitFailure;
}

int writeReportPdf(SleepSession& session, ModelContext& context, const QString& target) {
    // A directory is refused before the snapshot is taken and the report drawn.
    if (QFileInfo(target).isDir())
        return fail(target, QStringLiteral("is a directory"));
    QString error;
    if (!NightReportPdf::write(NightReportPdf::snapshot(session, &context), target, &error))
        return fail(target, error);
    if (!AtomicFile::writesDirectly(target)) // the PDF itself may be on the standard output
        out(target + QLatin1Char('\n'));
    return 0;
}

QString listLine(const SleepSession& s) {
    // The columns line up with the heading in runList, so widths must change in both places. A
    // breath flow of 87 becomes "87%" padded to ten characters, the width of "BreathFlow".
    return QStringLiteral("%1  %2  %3  %4  %5  %6  %7\n")
        .arg(s.idString())
        .arg(s.startDate().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")))
        .arg(s.formattedDuration(), -10)
        .arg(printfText("%6.0f", double(s.snoreScore())))
        .arg(printfText("%9.0f%%", double(s.breathFlowScore())))
        .arg(printfText("%5.1f", double(s.bdi())))
        .arg(s.recordingMode());
}

// The first line is printed even for zero nights; the others appear only when there is something
// to tell.
QString importSummary(const ImportReport& r) {
    QString text = QStringLiteral("Imported %1 night(s)\n").arg(r.imported);
    // The last entry is not a skip: it counts nights that were imported, but without their end
    // date.
    const std::pair<int, const char*> skips[] = {
        {r.alreadyStored, "Skipped %1 night(s) already stored (or repeated in the file)\n"},
        {r.badId, "Skipped %1 night(s) without a valid id\n"},
        {r.badStart, "Skipped %1 night(s) without a valid start date\n"},
        {r.endDatesDropped, "Imported %1 night(s) without their end date (not a valid date, or "
                            "before the start)\n"},
    };
    for (const auto& [count, line] : skips)
        if (count > 0)
            text += QString::fromUtf8(line).arg(count);
    if (!r.settingsNotApplied.isEmpty())
        text += QStringLiteral("Settings not applied (value of another type or out of range; the "
                               "current values are kept): %1\n")
                    .arg(r.settingsNotApplied.join(QStringLiteral(", ")));
    return text;
}

} // namespace

// Asks for a read-only store, so the list also works where the store may not be written.
int runList(const QStringList& args) {
    StoreCommand c("list", "[--json]", "Lists the stored nights, newest first.", true);
    c.line.addOption({QStringLiteral("json"), QStringLiteral("Print a JSON array.")});
    if (auto exit = c.start(args, 0, 0))
        return *exit;
    auto sessions = fetchAllSessions(c.context());
    if (!sessions)
        return kExitFailure;
    // The reversal gives the promised newest-first order and relies on fetchAllSessions()
    // returning the oldest night first.
    std::reverse(sessions->begin(), sessions->end());
    // With no stored nights this prints an empty array, while the text form prints just its
    // heading.
    if (c.line.isSet(QStringLiteral("json"))) {
        QJsonArray nights;
        for (const SessionPtr& s : *sessions)
            nights.append(nightListJson(*s));
        out(QString::fromUtf8(QJsonDocument(nights).toJson(QJsonDocument::Indented)));
        return 0;
    }
    // Negative widths align to the left. 36 is the length of a UUID with hyphens and 16 that of
    // "yyyy-MM-dd HH:mm", the format listLine uses for the start.
    QString text = QStringLiteral("%1  %2  %3  %4  %5  %6  %7\n")
                       .arg(QStringLiteral("ID"), -36).arg(QStringLiteral("Start"), -16)
                       .arg(QStringLiteral("Duration"), -10).arg(QStringLiteral("Snore"))
                       .arg(QStringLiteral("BreathFlow")).arg(QStringLiteral("  BDI"))
                       .arg(QStringLiteral("Mode"));
    for (const SessionPtr& s : *sessions)
        text += listLine(*s);
    out(text);
    return 0;
}

int runReport(const QStringList& args) {
    StoreCommand c("report", "ID [-o FILE] [--pdf -o FILE]",
                   "Prints the report of one night (or writes it to -o FILE), or writes it as a PDF "
                   "for a doctor.", true);
    c.line.addOption({QStringLiteral("pdf"), QStringLiteral("Write the PDF report to -o FILE.")});
    c.addOutputOption();
    if (auto exit = c.line.parse(args, 1, 1))
        return *exit;
    const bool pdf = c.line.isSet(QStringLiteral("pdf"));
    // Here -o is optional: an empty target means the text report goes to the standard output. Only
    // --pdf makes the option compulsory, which is why startWriting() does not fit this command.
    QString target = c.line.value(QStringLiteral("output"));
    if (pdf) {
        if (auto exit = c.line.requireOutput(target))
            return *exit;
    }
    // An empty target must stay empty, as it is tested again below to choose the standard output.
    if (!target.isEmpty())
        target = outputPath(target);
    if (auto exit = c.open())
        return *exit;
    const SessionPtr session = findWholeSession(c.context(), c.line.positional().first());
    if (!session)
        return kExitFailure;
    if (pdf)
        return writeReportPdf(*session, c.context(), target);
    // Producing the text needs neither a store context nor a scratch folder, so the service is
    // built from the settings alone, unlike in exportTo.
    const QString report = ExportService(AppSettings::shared()).generateSessionReport(*session) + QLatin1Char('\n');
    if (target.isEmpty()) {
        out(report);
        return 0;
    }
    QString error;
    if (QFileInfo(target).isDir())
        return fail(target, QStringLiteral("is a directory"));
    // Written as UTF-8 whatever the locale.
    if (!writeFileAtomically(target, report.toUtf8(), &error))
        return fail(target, error);
    if (!AtomicFile::writesDirectly(target)) // the report itself may be on the standard output
        out(target + QLatin1Char('\n'));
    return 0;
}

int runExportCsv(const QStringList& args) {
    StoreCommand c("export-csv", "[ID] -o FILE",
                   "Writes one night's segments as CSV, or one row per night without ID.", true);
    QString target;
    if (auto exit = c.startWriting(args, 0, 1, target))
        return *exit;
    if (!c.line.positional().isEmpty()) {
        // The night is looked up before exportTo() is called, so an unknown ID ends the command
        // before a scratch folder is made. The lambda may hold the session by reference because
        // exportTo() runs it before returning.
        const SessionPtr session = findWholeSession(c.context(), c.line.positional().first());
        if (!session)
            return kExitFailure;
        return exportTo(target, c.context(),
                        [&](const ExportService& s) { return s.exportSessionToCSV(*session); });
    }
    auto sessions = fetchAllSessions(c.context());
    if (!sessions)
        return kExitFailure;
    // The nights are passed on in the order they were fetched, not reversed as in runList.
    return exportTo(target, c.context(),
                    [&](const ExportService& s) { return s.exportAllSessionsToCSV(*sessions); });
}

int runBackup(const QStringList& args) {
    StoreCommand c("backup", "-o FILE", "Writes every night and the main settings as JSON.", true);
    QString target;
    if (auto exit = c.startWriting(args, 0, 0, target))
        return *exit;
    // No nights are passed in: the service reaches the store through the context that exportTo()
    // gives it.
    return exportTo(target, c.context(),
                    [](const ExportService& s) { return s.exportFullBackup(); });
}

int runImport(const QStringList& args) {
    // Leaves out the read-only flag, because the import adds nights to the store.
    StoreCommand c("import", "FILE",
                   "Reads a JSON backup: its settings and the nights not stored yet.");
    if (auto exit = c.start(args, 1, 1))
        return *exit;
    const QFileInfo file(c.line.positional().first());
    if (!file.exists())
        return fail(file.filePath(), QStringLiteral("no such file"));
    // Refuses directories and special files as well as files without read permission; a missing
    // file has had its own message above.
    if (!file.isFile() || !file.isReadable())
        return fail(file.filePath(), QStringLiteral("cannot read the file"));
    const ConsoleCapture storeReason; // the report below says it once, on stderr
    const ImportReport report = ExportService(AppSettings::shared())
                                    .importBackup(file.absoluteFilePath(), c.context(), AppSettings::shared());
    // The suffix tells the user that a failed import added none of the file's nights, so the same
    // file can be given again.
    if (!report.ok)
        return fail(file.filePath(), report.error + QStringLiteral("; nothing imported"));
    // Skipped nights are not an error here: importing the same backup twice reports 0 imported and
    // the skipped ones, and still exits with 0.
    out(importSummary(report));
    return 0;
}

int runDelete(const QStringList& args) {
    StoreCommand c("delete", "ID [--audio-only]", "Deletes a night with its audio, or only its audio.");
    c.line.addOption({QStringLiteral("audio-only"),
                      QStringLiteral("Keep the night; delete only its audio files.")});
    if (auto exit = c.start(args, 1, 1))
        return *exit;
    // A damaged night's clip rows are not loaded, so dropping only its audio would leave rows
    // naming deleted files: that night can only go whole.
    const bool audioOnly = c.line.isSet(QStringLiteral("audio-only"));
    const QString id = c.line.positional().first();
    const SessionPtr session = audioOnly ? findWholeSession(c.context(), id) : findSession(c.context(), id);
    if (!session)
        return kExitFailure;
    // Both modes delete the audio files; they differ only in which rows go afterwards.
    SessionAudioStorage(AppLogger::shared()).deleteSessionAudio(session->id());
    if (audioOnly) {
        const auto clips = session->audioSamples(); // copy: detaching edits the list
        for (const AudioSamplePtr& clip : clips)
            session->removeAudioSample(clip);
    } else {
        // Removes the night itself, so its clips are not detached one by one as in the other
        // branch.
        c.context().remove(session);
    }
    // Both branches change only the context; save() is what carries the change to the store, so
    // success is not reported before it returns true.
    if (!c.context().save())
        return fail(c.line.positional().first(), QStringLiteral("could not update the store: ") + c.context().lastError());
    return 0;
}

} // namespace cli
