// End-to-end: the built dormivox-cli on short synthetic nights.
#include "cli/CliTestSupport.h"
#include "platform/AudioFiles.h"
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <csignal>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Literals go through fromUtf8, so the Cyrillic heading expected from the report compares
// correctly with the decoded output.
QString S(const char* text) { return QString::fromUtf8(text); }

// An unreadable file gives an empty array, not a failure. Two missing files would therefore
// compare equal, so the callers also check the exit code of the run that writes the file.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Uses a non-fatal check because gtest's ASSERT macros cannot be used in a function that returns a
// value. After a failed run the output may not parse, and the caller then sees an empty array
// beside the recorded failure.
QJsonArray listNights(const CliHarness& cli, const QString& dataDir) {
    const CliRun r = cli.run({S("list"), S("--json"), S("--data-dir"), dataDir});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out.toUtf8()).array();
}

// 0.005 h is 18 s. Files a and b share seed 3 and must match byte for byte; c differs only in its
// seed, so it must not match.
TEST(CliDemoNight, WritesTheRequestedLengthDeterministicallyPerSeed) {
    CliHarness cli;
    const QString a = cli.demoNight(S("a.wav"), 0.005, 0.5, 3);
    const QString b = cli.demoNight(S("b.wav"), 0.005, 0.5, 3);
    const QString c = cli.demoNight(S("c.wav"), 0.005, 0.5, 4);
    const auto info = readAudioFileInfo(a);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->sampleRate, 22050);
    EXPECT_NEAR(info->durationSeconds, 18.0, 0.01);
    // A 44-byte header plus 2 bytes for each of 18 × 22050 samples gives 793,844 bytes, which
    // holds only for 16-bit mono with no extra chunks.
    EXPECT_EQ(QFileInfo(a).size(), 44 + 2 * 18 * 22050);
    EXPECT_EQ(readAll(a), readAll(b));
    EXPECT_NE(readAll(a), readAll(c));
}

// The plan the night's segments are scored against: every bout and sound in time order, within the
// night, the snoring bouts taking about the share asked for.
TEST(CliDemoNight, WritesItsPlanInTimeOrder) {
    CliHarness cli;
    const QString plan = cli.path(S("plan.csv"));
    const CliRun r = cli.run({S("demo-night"), S("-o"), cli.path(S("n.wav")), S("--hours"), S("0.5"),
                              S("--snoring-share"), S("0.4"), S("--seed"), S("9"), S("--plan"), plan});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QList<QByteArray> rows = readAll(plan).trimmed().split('\n');
    // At least two planned rows must follow the header, or the loop below would prove little.
    ASSERT_GT(rows.size(), 2);
    EXPECT_EQ(rows[0], "kind,start_s,duration_s");
    double last = 0, snoring = 0;
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QList<QByteArray> f = rows[i].split(',');
        ASSERT_EQ(f.size(), 3) << rows[i].toStdString();
        const double start = f[1].toDouble(), duration = f[2].toDouble();
        EXPECT_TRUE(QList<QByteArray>({"snoring", "cough", "door", "speech"}).contains(f[0])) << rows[i].toStdString();
        // Events may share a start but never go back. As last begins at 0, this also rejects a
        // negative start in the first row.
        EXPECT_GE(start, last);
        EXPECT_GT(duration, 0);
        // Half an hour is 1800 s; the extra millisecond leaves room for rounding in the printed
        // numbers.
        EXPECT_LE(start + duration, 1800.001);
        last = start;
        snoring += f[0] == "snoring" ? duration : 0;
    }
    // The share is approximate: 0.4 of 1800 s is 720 s of snoring, and anything from 540 to 900 s
    // passes.
    EXPECT_NEAR(snoring / 1800, 0.4, 0.1);
}

// The loop the app plays, the same for a seed: the classifier is trained on it.
TEST(CliSleepSound, WritesTheAppsLoopDeterministicallyPerSeed) {
    CliHarness cli;
    // Returns the path even when the run failed, so the failure shows up here first and again in
    // the comparisons below.
    const auto write = [&](const QString& file, const QString& id, const QString& seed) {
        const CliRun r = cli.run({S("sleep-sound"), id, S("-o"), cli.path(file), S("--seed"), seed});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return cli.path(file);
    };
    const QString a = write(S("a.caf"), S("waves"), S("3")), b = write(S("b.caf"), S("waves"), S("3"));
    const QString c = write(S("c.caf"), S("waves"), S("4")), d = write(S("d.caf"), S("rain"), S("3"));
    const auto info = readAudioFileInfo(a);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->sampleRate, 22050);
    // The loop's length is fixed at 15 s, since the command is given no duration.
    EXPECT_NEAR(info->durationSeconds, 15.0, 0.01);
    EXPECT_EQ(readAll(a), readAll(b));
    EXPECT_NE(readAll(a), readAll(c));
    // Same seed, other sound: the ID must change the samples too, not just the seed.
    EXPECT_NE(readAll(a), readAll(d));
}

// The evaluation reads the catalogue from --list: every listed sound must be writable.
TEST(CliSleepSound, ListNamesEveryLoopItCanWrite) {
    CliHarness cli;
    const CliRun listed = cli.run({S("sleep-sound"), S("--list")});
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    const QStringList ids = listed.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Two known IDs are required because an empty list would let the loop below pass without
    // writing a single sound.
    EXPECT_TRUE(ids.contains(S("waves")) && ids.contains(S("white_noise"))) << listed.out.toStdString();
    for (const QString& id : ids) {
        const CliRun r = cli.run({S("sleep-sound"), id, S("-o"), cli.path(id + S(".caf"))});
        EXPECT_EQ(r.exitCode, 0) << id.toStdString() << ": " << r.err.toStdString();
    }
}

// One night through every store command: analyze → list → report → export-csv → chart →
// backup → import elsewhere → delete audio → delete.
TEST(CliNight, AnalyzedNightIsShownByEveryCommand) {
    // 0.01 h is 36 s, and all the counts below follow from that. The steps build on each other:
    // the ID comes from the analysis, the backup is taken while the night still exists, and the
    // deletions come last.
    CliHarness cli;
    const QString wav = cli.demoNight(S("night.wav"), 0.01, 0.5);
    const QString data = cli.path(S("data"));
    // The fixed --start makes the printed times predictable; the mode and the factor are looked
    // for again in the JSON and in the CSV of all nights.
    const CliRun analyzed = cli.run({S("analyze"), wav, S("--json"), S("--data-dir"), data,
                                     S("--mode"), S("Snore Only"), S("--factors"), S("alcohol"),
                                     S("--start"), S("2025-03-12T22:00:00Z")});
    ASSERT_EQ(analyzed.exitCode, 0) << analyzed.err.toStdString();
    const QJsonObject night = QJsonDocument::fromJson(analyzed.out.toUtf8()).object();
    const QString id = night.value(S("id")).toString();
    ASSERT_FALSE(id.isEmpty()) << analyzed.out.toStdString();
    EXPECT_EQ(night.value(S("start")).toString(), S("2025-03-12T22:00:00Z"));
    // The end covers the full 36 s, including the last second, which is too short to form a
    // segment.
    EXPECT_EQ(night.value(S("end")).toString(), S("2025-03-12T22:00:36Z"));
    EXPECT_EQ(night.value(S("segmentCount")).toInt(), 7); // 36 s in whole 5-s segments
    EXPECT_EQ(night.value(S("recordingMode")).toString(), S("Snore Only"));
    // Each segment is counted under exactly one level, so the counts per level must add up to the
    // segment count.
    int levelTotal = 0;
    for (const QJsonValue v : night.value(S("levels")).toObject())
        levelTotal += v.toInt();
    EXPECT_EQ(levelTotal, 7);
    // Clip paths are stored relative to the data directory, so they are resolved against it here.
    for (const QJsonValue clip : night.value(S("clips")).toArray())
        EXPECT_TRUE(QFile::exists(QDir(data).filePath(clip.toString()))) << clip.toString().toStdString();

    const QJsonArray listed = listNights(cli, data);
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].toObject().value(S("id")).toString(), id);

    // The ID is passed in lower case, so the lookup must find the night whatever the case of the
    // letters.
    const CliRun report = cli.run({S("report"), id.toLower(), S("--data-dir"), data});
    EXPECT_EQ(report.exitCode, 0);
    EXPECT_TRUE(report.out.startsWith(S("Отчёт о сне\n"))) << report.out.toStdString();

    const CliRun csv = cli.run({S("export-csv"), id, S("-o"), cli.path(S("night.csv")), S("--data-dir"), data});
    EXPECT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    const QList<QByteArray> rows = readAll(cli.path(S("night.csv"))).split('\n');
    // Every row ends in a newline, so splitting leaves an empty last element: 9 in all.
    ASSERT_EQ(rows.size(), 1 + 7 + 1); // header, segments, empty tail
    EXPECT_EQ(rows[0], "Timestamp,SnoreLevel,BreathLabel,EnergyDB");
    // Without an ID the command writes one row per night instead of one per segment, so a single
    // night gives two lines, header included.
    const CliRun all = cli.run({S("export-csv"), S("-o"), cli.path(S("all.csv")), S("--data-dir"), data});
    EXPECT_EQ(all.exitCode, 0) << all.err.toStdString();
    EXPECT_EQ(readAll(cli.path(S("all.csv"))).count('\n'), 2);
    EXPECT_TRUE(readAll(cli.path(S("all.csv"))).contains(",alcohol,"));

    const CliRun chart = cli.run({S("chart"), id, S("-o"), cli.path(S("night.png")), S("--data-dir"), data});
    EXPECT_EQ(chart.exitCode, 0) << chart.err.toStdString();
    // An image that is missing or cannot be decoded loads as a null QImage of size 0 × 0, so this
    // check also proves that the PNG is readable.
    EXPECT_EQ(QImage(cli.path(S("night.png"))).size(), QSize(1400, 640));

    const CliRun backup = cli.run({S("backup"), S("-o"), cli.path(S("backup.json")), S("--data-dir"), data});
    EXPECT_EQ(backup.exitCode, 0) << backup.err.toStdString();
    // Importing into a separate data directory shows that the backup alone carries the night, with
    // its ID unchanged.
    const QString other = cli.path(S("other"));
    const CliRun imported = cli.run({S("import"), cli.path(S("backup.json")), S("--data-dir"), other});
    EXPECT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    const QJsonArray there = listNights(cli, other);
    ASSERT_EQ(there.size(), 1);
    EXPECT_EQ(there[0].toObject().value(S("id")).toString(), id);

    // Each night keeps its audio in a folder named after its ID. Removing only the audio must
    // leave the night in the list; the second delete, without the flag, removes the night itself.
    const QString audio = QDir(data).filePath(S("AudioSessions/") + id);
    EXPECT_EQ(cli.run({S("delete"), id, S("--audio-only"), S("--data-dir"), data}).exitCode, 0);
    EXPECT_FALSE(QFileInfo::exists(audio));
    EXPECT_EQ(listNights(cli, data).size(), 1);
    EXPECT_EQ(cli.run({S("delete"), id, S("--data-dir"), data}).exitCode, 0);
    EXPECT_EQ(listNights(cli, data).size(), 0);
}

TEST(CliClassify, PrintsOneRowPerWholeSegmentAndAShortFileAsOne) {
    CliHarness cli;
    const QString night = cli.demoNight(S("night.wav"), 0.005, 0.5);  // 18 s: 3 segments
    const QString shortOne = cli.demoNight(S("short.wav"), 3.0 / 3600); // 3 s: 1 segment
    const CliRun r = cli.run({S("classify"), night, shortOne});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList rows = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One header, three rows for the long file and one for the short one. The last 3 s of the 18 s
    // file give no row, yet a file of only 3 s still gets one.
    ASSERT_EQ(rows.size(), 1 + 3 + 1);
    EXPECT_EQ(rows[0], S("file,segment,start_s,snore_level,breath_label,energy_db,"
                         "classifier_snore_confidence,classifier_top_label,classifier_top_confidence"));
    // Row 0 is the header, so row 3 is the night's third segment: index 2, starting at 2 × 5 = 10
    // s. Numbering starts again at 0 for the next file.
    EXPECT_TRUE(rows[3].startsWith(night + S(",2,10.000,")));
    EXPECT_TRUE(rows[4].startsWith(shortOne + S(",0,0.000,")));
    // Field 6, counted from zero, is classifier_snore_confidence, so this proves that the
    // classifier really ran for each segment, the short file's included.
    for (const QString& row : rows.mid(1))
        EXPECT_FALSE(row.section(QLatin1Char(','), 6, 6).isEmpty()) << row.toStdString();

    // Without the classifier its three columns stay but are empty. The row then ends in three
    // commas, the first of them closing energy_db, and the column count does not change.
    const CliRun rules = cli.run({S("classify"), S("--no-classifier"), night});
    ASSERT_EQ(rules.exitCode, 0);
    for (const QString& row : rules.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1))
        EXPECT_TRUE(row.endsWith(S(",,,"))) << row.toStdString();
}

// Medium, high and very high decide alike; the lower levels are told apart only by what the
// classifier heard, and a level outside 1…5 is a usage error.
TEST(CliClassify, SensitivityAboveLowChangesNothing) {
    CliHarness cli;
    const QString night = cli.demoNight(S("night.wav"), 0.02, 0.5);
    // Run without --sensitivity, so the comparison also ties the default to the result of levels 3
    // to 5.
    const CliRun medium = cli.run({S("classify"), night});
    ASSERT_EQ(medium.exitCode, 0) << medium.err.toStdString();
    for (const char* level : {"3", "4", "5"}) {
        const CliRun r = cli.run({S("classify"), S("--sensitivity"), S(level), night});
        EXPECT_EQ(r.out, medium.out) << level;
    }
    // Only acceptance is checked for the two lower levels, because their rows may differ from the
    // default.
    for (const char* level : {"1", "2"})
        EXPECT_EQ(cli.run({S("classify"), S("--sensitivity"), S(level), night}).exitCode, 0) << level;
    // Covers both neighbours of the valid range as well as text that is not a number.
    for (const char* bad : {"0", "6", "low", ""})
        EXPECT_EQ(cli.run({S("classify"), S("--sensitivity"), S(bad), night}).exitCode, 2) << bad;
}

// One failing command line and what it must print. Both subject and reason are searched for as
// substrings of stderr, so a reason may be just a part of the message.
struct ErrorCase {
    const char* name;
    QStringList args;      // %T is the temporary directory, %N a night, %D the data dir
    QString subject;       // must appear in the error line (after substitution)
    const char* reason;
    int exitCode;
};

TEST(CliErrors, EachFailureIsOneLineNamingTheFileAndStoresNothing) {
    CliHarness cli;
    // 0.002 h is 7.2 s, enough for one whole segment, so a case using this night fails for its own
    // reason and not for length. The tiny file is 2 s long.
    const QString night = cli.demoNight(S("night.wav"), 0.002);
    const QString tiny = cli.demoNight(S("tiny.wav"), 2.0 / 3600);
    QFile text(cli.path(S("notes.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // The import case expects the byte at which parsing stops, so changing this text may change
    // that message.
    text.write("not audio, not a backup\n");
    text.close();
    const QString data = cli.path(S("data"));
    const QString missing = cli.path(S("missing.wav"));
    // The parent folders do not exist, so opening this path fails even for root, whom plain file
    // permissions would not stop.
    const QString nowhere = cli.path(S("no/such/dir/out"));
    // Well formed, so it gets past the ID check and fails at the lookup, unlike "yesterday", which
    // is not an ID at all.
    const QString unknownId = S("0E3B5C2A-1111-4222-8333-944455556666");
    // A float WAV cut short: its sample count still promises 30 s, and 3 s are there.
    const QString cut = cli.path(S("cut.wav"));
    {
        // Both helpers copy the number's bytes as they lie in memory. WAV fields are
        // little-endian, so the header comes out right only on a little-endian machine.
        const auto u32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
        const auto u16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char*>(&v), 2); };
        const quint32 rate = 22050, promised = 30 * rate, present = 3 * rate;
        // The RIFF size counts what follows it: 4 for "WAVE", 24 for the fmt chunk, 12 for fact, 8
        // for the data header, then the promised samples. With 661,500 samples of 4 bytes that is
        // 2,646,048.
        QByteArray wav = "RIFF" + u32(4 + 24 + 12 + 8 + promised * 4) + "WAVE";
        // Format 3 is IEEE float: one channel, 22050 × 4 = 88,200 bytes per second, 4 bytes per
        // frame, 32 bits per sample.
        wav += "fmt " + u32(16) + u16(3) + u16(1) + u32(rate) + u32(rate * 4) + u16(4) + u16(32);
        wav += "fact" + u32(4) + u32(promised);
        wav += "data" + u32(promised * 4);
        // Only 66,150 samples are written, a tenth of the promised number, so a reader that trusts
        // the header would take the file for 30 s.
        for (quint32 i = 0; i < present; ++i) {
            const float sample = 0.1f * float(std::sin(i * 0.05));
            wav += QByteArray(reinterpret_cast<const char*>(&sample), 4);
        }
        // The inner scope closes the file, which flushes it before any command reads it.
        QFile file(cut);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(wav);
    }
    // Exit code 2 is expected where the command, an option's value or a required argument is
    // refused, and 1 where a file, a night ID or the data directory is at fault.
    const std::vector<ErrorCase> cases{
        {"analyze missing file", {S("analyze"), missing}, missing, "no such file", 1},
        {"analyze non-audio", {S("analyze"), text.fileName()}, text.fileName(), "", 1},
        {"analyze under 5 s", {S("analyze"), tiny}, tiny, "shorter than 5 seconds", 1},
        {"analyze cut short", {S("analyze"), cut}, cut, "shorter than 5 seconds (3.0 s could be read)", 1},
        {"analyze bad mode", {S("analyze"), night, S("--mode"), S("Loud")}, S("analyze"), "unknown mode", 2},
        {"classify missing file", {S("classify"), missing}, missing, "no such file", 1},
        {"report unknown id", {S("report"), unknownId}, unknownId, "no night with this id", 1},
        {"report not an id", {S("report"), S("yesterday")}, S("yesterday"), "not a night id", 1},
        {"chart unknown id", {S("chart"), unknownId, S("-o"), cli.path(S("c.png"))}, unknownId, "no night", 1},
        {"delete unknown id", {S("delete"), unknownId}, unknownId, "no night", 1},
        {"export unwritable", {S("export-csv"), S("-o"), nowhere}, nowhere, "cannot write", 1},
        {"backup unwritable", {S("backup"), S("-o"), nowhere}, nowhere, "cannot write", 1},
        {"backup without -o", {S("backup")}, S("backup"), "-o FILE is required", 2},
        {"import missing", {S("import"), missing}, missing, "no such file", 1},
        {"import non-backup", {S("import"), text.fileName()}, text.fileName(), "not valid JSON (at byte 1)", 1},
        {"demo unwritable", {S("demo-night"), S("-o"), nowhere, S("--hours"), S("0.001")}, nowhere, "", 1},
        {"demo unwritable plan", {S("demo-night"), S("-o"), cli.path(S("p.wav")), S("--hours"), S("0.001"), S("--plan"), nowhere}, nowhere, "", 1},
        {"demo bad hours", {S("demo-night"), S("-o"), cli.path(S("x.wav")), S("--hours"), S("-1")}, S("--hours"), "", 2},
        {"sleep sound unknown", {S("sleep-sound"), S("surf"), S("-o"), cli.path(S("s.caf"))}, S("sleep-sound"), "ID must be one of", 2},
        {"sleep sound without id", {S("sleep-sound"), S("-o"), cli.path(S("s.caf"))}, S("sleep-sound"), "missing the sleep sound's ID", 2},
        {"sleep sound unwritable", {S("sleep-sound"), S("rain"), S("-o"), nowhere}, nowhere, "", 1},
        {"data dir is a file", {S("list"), S("--data-dir"), text.fileName()}, text.fileName(), "data directory", 1},
        {"data dir empty", {S("list"), S("--data-dir"), S("")}, S("--data-dir"), "needs a folder", 1},
        {"unknown command", {S("snore")}, S("snore"), "unknown command", 2},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList args = c.args;
        // Store commands get the shared data directory unless the case sets its own, so the final
        // check looks where they would have stored a night. The two generators and the unknown
        // command run without one.
        if (!args.contains(S("--data-dir")) && args.first() != S("demo-night") && args.first() != S("sleep-sound") &&
            args.first() != S("snore"))
            args << S("--data-dir") << data;
        const CliRun r = cli.run(args);
        // A run killed on timeout counts as crashed too, so a hanging command fails here.
        EXPECT_FALSE(r.crashed);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        ASSERT_EQ(r.errLines().size(), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.subject)) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.reason))) << r.err.toStdString();
        // Errors belong on stderr alone; a script reading stdout must not take a message for data.
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    EXPECT_EQ(listNights(cli, data).size(), 0);
    // The failed writes must not have created the missing parent folders either.
    EXPECT_FALSE(QFileInfo::exists(cli.path(S("no"))));
}

// Ctrl-C at any moment leaves either the whole night up to that point or nothing.
TEST(CliInterrupt, StopsCleanlyWithTheNightWholeOrNotAtAll) {
    CliHarness cli;
    const QString wav = cli.demoNight(S("night.wav"), 0.01);
    const QString data = cli.path(S("data"));
    QProcess process;
    // At real-time pace the 36 s night leaves time to interrupt it midway. The harness's start is
    // used because run would wait for the end.
    cli.start(process, {S("analyze"), wav, S("--realtime"), S("--json"), S("--data-dir"), data});
    ASSERT_TRUE(process.waitForStarted());
    // Wait until the night has begun (its store exists), then interrupt it.
    while (!QFileInfo::exists(QDir(data).filePath(S("Dormivox.store"))) && process.state() == QProcess::Running)
        process.waitForFinished(20);
    ::kill(pid_t(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(60'000));
    // 130 is 128 + 2, the shell convention for SIGINT. The process must return it itself, having
    // handled the signal.
    EXPECT_EQ(process.exitCode(), 130) << process.readAllStandardError().toStdString();
    const QJsonArray nights = listNights(cli, data);
    ASSERT_LE(nights.size(), 1);
    if (nights.size() == 1) {
        const QString id = nights[0].toObject().value(S("id")).toString();
        const double minutes = nights[0].toObject().value(S("durationMinutes")).toDouble();
        // The full night is 36 s, or 0.6 minutes, so a stored night must be shorter, which proves
        // the interrupt cut it off.
        EXPECT_LT(minutes, 0.6);
        // A shortened night must be as usable as a full one, so it has to open in the report and
        // the export.
        EXPECT_EQ(cli.run({S("report"), id, S("--data-dir"), data}).exitCode, 0);
        EXPECT_EQ(cli.run({S("export-csv"), id, S("-o"), cli.path(S("n.csv")), S("--data-dir"), data}).exitCode, 0);
    }
}

} // namespace
