// dormivox-cli on bad input, damaged stores and odd targets: never a crash, never success
// reported for something that was not done.
#include "cli/CliTestSupport.h"
#include "platform/AacFileWriter.h"
#include "platform/AudioFiles.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <random>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>

namespace {

QString S(const char* text) { return QString::fromUtf8(text); }

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

const char* const kIdA = "672C57FF-0A4E-4F5B-9D41-680BD6FC4B1F";
const char* const kIdB = "63626F45-1D2C-4B6A-8E0F-2A3B4C5D6E7F";

/// A backup night: 36 segments from 23:00, the night ending at 23:03; `extra` adds members to
/// the night and `segment` one more segment object.
QByteArray backupNight(const char* id, const QByteArray& extra = {}, const QByteArray& segment = {}) {
    QByteArray segments;
    for (int i = 0; i < 36; ++i)
        segments += QByteArray(i ? "," : "") + R"({"startTime": )" + QByteArray::number(i * 5) +
                    R"(, "snoreLevel": ")" + (i % 3 ? "Loud" : "Quiet") + R"(", "breathLabel": "Normal", "energydB": 55})";
    if (!segment.isEmpty())
        segments += "," + segment;
    return QByteArray(R"({"id": ")") + id +
           R"(", "startDate": "2025-03-10T23:00:00Z", "endDate": "2025-03-10T23:03:00Z", "segments": [)" +
           segments + "]" + extra + "}";
}

QByteArray backup(const QList<QByteArray>& nights) {
    QByteArray all;
    for (const QByteArray& night : nights)
        all += (all.isEmpty() ? "" : ",") + night;
    return R"({"version": 1, "sessions": [)" + all + "]}";
}

class CliBadInput : public ::testing::Test {
protected:
    /// Imports the nights into the data directory; fails the test when that fails.
    void importNights(const QList<QByteArray>& nights) {
        writeAll(cli_.path(S("in.json")), backup(nights));
        const CliRun r = cli_.run({S("import"), cli_.path(S("in.json")), S("--data-dir"), data_});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    CliRun run(QStringList args, const RunLimits& limits = {}) const {
        return cli_.run(args << S("--data-dir") << data_, limits);
    }
    QStringList listedIds() const {
        const CliRun r = run({S("list"), S("--json")});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        QStringList ids;
        for (const QJsonValue night : QJsonDocument::fromJson(r.out.toUtf8()).array())
            ids << night.toObject().value(S("id")).toString();
        return ids;
    }
    /// Runs SQL on the store through a connection of its own.
    void storeSql(const char* sql) const {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QDir(data_).filePath(S("Dormivox.store")).toUtf8().constData(), &db), SQLITE_OK);
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
        sqlite3_free(message);
        sqlite3_close(db);
    }

    /// Flips one bit of a stored night's segment block, as a bad disk sector would.
    void flipBlockByte(const char* id, int offset) const {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QDir(data_).filePath(S("Dormivox.store")).toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_stmt* read = nullptr;
        sqlite3_prepare_v2(db, "SELECT b.session_id, b.data FROM segment_blocks b JOIN sessions s "
                               "ON s.id = b.session_id WHERE s.uuid = ?1", -1, &read, nullptr);
        sqlite3_bind_text(read, 1, id, -1, SQLITE_STATIC);
        ASSERT_EQ(sqlite3_step(read), SQLITE_ROW);
        const sqlite3_int64 row = sqlite3_column_int64(read, 0);
        QByteArray data(static_cast<const char*>(sqlite3_column_blob(read, 1)), sqlite3_column_bytes(read, 1));
        sqlite3_finalize(read);
        data[offset] = char(data[offset] ^ 0x10);
        sqlite3_stmt* write = nullptr;
        sqlite3_prepare_v2(db, "UPDATE segment_blocks SET data = ?1 WHERE session_id = ?2", -1, &write, nullptr);
        sqlite3_bind_blob(write, 1, data.constData(), int(data.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(write, 2, row);
        EXPECT_EQ(sqlite3_step(write), SQLITE_DONE);
        sqlite3_finalize(write);
        sqlite3_close(db);
    }

    CliHarness cli_;
    QString data_ = cli_.path(S("data"));
};

// A file that cannot be read leaves nothing behind for the next: the rows of a recording are the
// same whoever comes before it.
// The listing shows the scores the report and the backup show: every digit of the stored float
// in JSON, and exact halves rounded to even in the table, as the report rounds them.
TEST_F(CliBadInput, ListShowsTheStoredScores) {
    importNights({backupNight(kIdA, R"(, "snoreScore": 263.26398, "breathFlowScore": 72.11806, "bdi": 107.25)"),
                  backupNight(kIdB, R"(, "snoreScore": 42.5, "breathFlowScore": 90.5, "bdi": 3.25)")});
    const CliRun json = run({S("list"), S("--json")});
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    const QJsonArray nights = QJsonDocument::fromJson(json.out.toUtf8()).array();
    ASSERT_EQ(nights.size(), 2);
    for (const QJsonValue& night : nights) {
        const QJsonObject o = night.toObject();
        if (o.value(S("id")).toString() != S(kIdA))
            continue;
        EXPECT_EQ(o.value(S("snoreScore")).toDouble(), 263.26398);
        EXPECT_EQ(o.value(S("breathFlowScore")).toDouble(), 72.11806);
    }
    const CliRun table = run({S("list")});
    ASSERT_EQ(table.exitCode, 0) << table.err.toStdString();
    const auto row = [&](const char* id) {
        const QStringList lines = table.out.split(QLatin1Char('\n'));
        const auto at = std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(S(id)); });
        // After the id, the date, the time and the two words of the duration.
        return at == lines.end() ? QStringList() : at->split(QLatin1Char(' '), Qt::SkipEmptyParts).mid(5, 3);
    };
    EXPECT_EQ(row(kIdA), (QStringList{S("263"), S("72%"), S("107.2")})) << table.out.toStdString();
    EXPECT_EQ(row(kIdB), (QStringList{S("42"), S("90%"), S("3.2")})) << table.out.toStdString();
}

TEST_F(CliBadInput, ClassifyAfterAMissingOrBrokenFileGivesTheSameRows) {
    const QString wav = cli_.demoNight(S("n.wav"), 0.004, 0.5);
    writeAll(cli_.path(S("broken.wav")), QByteArray("RIFF\x10\0\0\0WAVEfmt ", 16));
    const CliRun alone = cli_.run({S("classify"), wav});
    ASSERT_EQ(alone.exitCode, 0) << alone.err.toStdString();
    for (const QString& before : {cli_.path(S("missing.wav")), cli_.path(S("broken.wav"))}) {
        SCOPED_TRACE(before.toStdString());
        const CliRun r = cli_.run({S("classify"), before, wav});
        EXPECT_FALSE(r.crashed);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.errLines().size(), 1) << r.err.toStdString();
        EXPECT_EQ(r.out, alone.out);
    }
}

// A recording with a damaged stretch is still analysed, and both commands say what was skipped.
TEST_F(CliBadInput, DamagedAudioIsSkippedWithAWarning) {
    const auto night = decodeAudioFile(cli_.demoNight(S("n.wav"), 0.01, 0.5));
    ASSERT_TRUE(night);
    const QString m4a = cli_.path(S("n.m4a"));
    ASSERT_TRUE(writeAacM4a(m4a, night->samples.data(), night->samples.size(), night->sampleRate));
    QByteArray bytes = readAll(m4a);
    for (qsizetype i = bytes.size() / 3; i < bytes.size() / 2; ++i) // the index is at the end
        bytes[i] = char(0xAB);
    const QString damaged = cli_.path(S("damaged.m4a"));
    writeAll(damaged, bytes);
    // Scattered bytes inside frames: some decode to errors rather than fail as packets.
    QByteArray scattered = readAll(m4a);
    std::mt19937 random(2);
    for (int k = 0; k < 40; ++k) {
        const qsizetype at = scattered.size() / 10 + qsizetype(random() % quint32(scattered.size() / 5));
        for (int j = 0; j < 30; ++j)
            scattered[at + j] = char(random() & 0xFF);
    }
    const QString sprinkled = cli_.path(S("sprinkled.m4a"));
    writeAll(sprinkled, scattered);
    const CliRun whole = run({S("analyze"), sprinkled, S("--json")});
    EXPECT_EQ(whole.exitCode, 0) << whole.err.toStdString();
    const double minutes = QJsonDocument::fromJson(whole.out.toUtf8()).object().value(S("durationMinutes")).toDouble();
    EXPECT_GT(minutes, 0.55) << "the night covers the recording to its end, less what was skipped";

    for (const QString& file : {m4a, damaged}) {
        for (const char* command : {"classify", "analyze"}) {
            SCOPED_TRACE(file.toStdString() + " " + command);
            const CliRun r = run({S(command), file});
            EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
            EXPECT_FALSE(r.out.isEmpty());
            EXPECT_EQ(r.err.contains(S(" damaged piece(s) of audio skipped; the rest was analysed")), file == damaged)
                << r.err.toStdString();
        }
    }
}

// The file's name is printed as it is on every row, whatever it holds.
TEST_F(CliBadInput, ClassifyRowsNameTheFileAsItIsNamed) {
    const QString wav = cli_.demoNight(S("n%2x%1, \"y\".wav"), 0.004, 0.5);
    const CliRun r = cli_.run({S("classify"), wav});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList rows = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1);
    ASSERT_GE(rows.size(), 2);
    const QString quoted = QLatin1Char('"') + QString(wav).replace(S("\""), S("\"\"")) + S("\",");
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_TRUE(rows[i].startsWith(quoted + QString::number(i) + QLatin1Char(','))) << rows[i].toStdString();
}

// An id is exactly one UUID: a longer text that starts with one names no night.
TEST_F(CliBadInput, DeleteRefusesAnythingButOneId) {
    importNights({backupNight(kIdA), backupNight(kIdB)});
    for (const QString& id : {S(kIdA) + S("/../") + S(kIdB), S(kIdA) + S("x"), S("{") + S(kIdA),
                              S(kIdA).left(35)}) {
        SCOPED_TRACE(id.toStdString());
        const CliRun r = run({S("delete"), id});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(S("not a night id"))) << r.err.toStdString();
    }
    EXPECT_EQ(listedIds().size(), 2);
    EXPECT_EQ(run({S("delete"), S("{") + S(kIdA).toLower() + S("}")}).exitCode, 0);
    EXPECT_EQ(listedIds(), QStringList{S(kIdB)});
}

TEST_F(CliBadInput, DataDirMayComeBeforeTheCommand) {
    importNights({backupNight(kIdA)});
    for (const QStringList& args : {QStringList{S("--data-dir"), data_, S("list")},
                                    QStringList{S("--data-dir=") + data_, S("list")}}) {
        const CliRun r = cli_.run(args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(S(kIdA))) << r.out.toStdString();
    }
    EXPECT_EQ(cli_.run({S("--data-dir"), data_}).exitCode, 2); // no command: the usage
}

// A night whose start is 1e300 s after its start date (reachable through a backup) is drawn in
// a time bounded by the picture: what lies outside the night is clipped away.
TEST_F(CliBadInput, ChartClipsSegmentsOutsideTheNight) {
    importNights({backupNight(kIdA),
                  backupNight(kIdB, {}, R"({"startTime": 1e300, "snoreLevel": "Epic", "energydB": 70},
                                          {"startTime": -1e300, "snoreLevel": "Epic", "energydB": 1e38})")});
    RunLimits limits;
    limits.timeoutMs = 60'000;
    const CliRun a = run({S("chart"), S(kIdA), S("-o"), cli_.path(S("a.png")), S("--size"), S("640x400")}, limits);
    const CliRun b = run({S("chart"), S(kIdB), S("-o"), cli_.path(S("b.png")), S("--size"), S("640x400")}, limits);
    ASSERT_EQ(a.exitCode, 0) << a.err.toStdString();
    ASSERT_EQ(b.exitCode, 0) << b.err.toStdString();
    EXPECT_FALSE(b.crashed);
    EXPECT_EQ(QImage(cli_.path(S("a.png"))), QImage(cli_.path(S("b.png"))));

    // Open nights span their last segment; one far out is clipped the same way.
    importNights({R"({"id": "11111111-2222-4333-8444-555555555555", "startDate": "2025-03-10T23:00:00Z",
                     "segments": [{"startTime": 1e300, "snoreLevel": "Loud", "energydB": 60}]})"});
    const CliRun open = run({S("chart"), S("11111111-2222-4333-8444-555555555555"), S("-o"),
                             cli_.path(S("c.png")), S("--size"), S("640x400")}, limits);
    EXPECT_EQ(open.exitCode, 0) << open.err.toStdString();
    EXPECT_FALSE(open.crashed);
}

// Flipped bytes inside a stored segment block, a cut block: the night is reported as damaged
// wherever its segments would be shown, and the backup keeps the rest of it and says so.
TEST_F(CliBadInput, DamagedNightIsAnErrorNamingItNeverData) {
    importNights({backupNight(kIdA, R"(, "notes": "kept", "restRating": 4, "snoreScore": 12.5)"), backupNight(kIdB)});
    flipBlockByte(kIdA, 60); // inside the start times

    const QString csv = cli_.path(S("a.csv"));
    const QList<QStringList> reads{
        {S("report"), S(kIdA)},
        {S("export-csv"), S(kIdA), S("-o"), csv},
        {S("chart"), S(kIdA), S("-o"), cli_.path(S("a.png"))},
        {S("delete"), S(kIdA), S("--audio-only")},
    };
    for (const QStringList& args : reads) {
        SCOPED_TRACE(args.first().toStdString());
        const CliRun r = run(args);
        EXPECT_EQ(r.exitCode, 1);
        ASSERT_EQ(r.errLines().size(), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(S(kIdA)) && r.err.contains(S("damaged"))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    EXPECT_FALSE(QFile::exists(csv));

    const CliRun b = run({S("backup"), S("-o"), cli_.path(S("b.json"))});
    EXPECT_EQ(b.exitCode, 1);
    EXPECT_TRUE(b.err.contains(S(kIdA)) && b.err.contains(S("damaged"))) << b.err.toStdString();
    const QJsonArray kept = QJsonDocument::fromJson(readAll(cli_.path(S("b.json")))).object().value(S("sessions")).toArray();
    ASSERT_EQ(kept.size(), 2);
    for (const QJsonValue& night : kept) {
        const QJsonObject o = night.toObject();
        const bool damaged = o.value(S("id")).toString() == S(kIdA);
        SCOPED_TRACE(o.value(S("id")).toString().toStdString());
        EXPECT_EQ(o.value(S("segments")).toArray().size(), damaged ? 0 : 36);
        EXPECT_EQ(o.value(S("endDate")).toString(), S("2025-03-10T23:03:00Z"));
        if (damaged) {
            EXPECT_EQ(o.value(S("notes")).toString(), S("kept"));
            EXPECT_EQ(o.value(S("restRating")).toInt(), 4);
            EXPECT_EQ(o.value(S("snoreScore")).toDouble(), 12.5);
        }
    }

    // The rest of the store is untouched, and the damaged night can still be deleted.
    EXPECT_EQ(run({S("report"), S(kIdB)}).exitCode, 0);
    EXPECT_EQ(run({S("delete"), S(kIdA)}).exitCode, 0);
    EXPECT_EQ(listedIds(), QStringList{S(kIdB)});
}

struct ImportCase {
    const char* name;
    QByteArray content;
    int exitCode;
    QStringList lines; ///< expected in stdout (exit 0) or stderr (otherwise)
};

TEST_F(CliBadInput, ImportSaysWhatItImportedSkippedAndRefused) {
    const QByteArray other = R"({"name": "other-app", "items": [1, 2, 3]})";
    const QByteArray full = backup({backupNight(kIdA)});
    const QByteArray mixed = R"({"settings": {"storageLimitMB": -5, "screenDimDelay": -1, "sensitivityLevel": 1e9,
        "recordingMode": "Evil", "colorSkin": "../../etc", "userHeight": 1e308, "appTheme": "Dark"},
        "sessions": [)" + backupNight(kIdA) + R"(,
        {"id": "../../x", "startDate": "2025-03-10T23:00:00Z"},
        {"id": "11111111-2222-4333-8444-555555555555", "startDate": "2025-02-30T23:00:00Z"},
        {"id": "21111111-2222-4333-8444-555555555555", "startDate": "2025-03-10T23:00:00Z", "endDate": "2015-03-10T23:00:00Z"}]})";
    const ImportCase cases[] = {
        {"another program's object", other, 1, {S("not a Dormivox backup")}},
        {"truncated", full.left(100), 1, {S("truncated or not valid JSON (at byte 100)")}},
        {"tolerant", mixed, 0,
         {S("Imported 2 night(s)"), S("Skipped 1 night(s) without a valid id"),
          S("Skipped 1 night(s) without a valid start date"),
          S("Imported 1 night(s) without their end date"),
          S("userHeight, sensitivityLevel, recordingMode, storageLimitMB, colorSkin, screenDimDelay")}},
        {"again", mixed, 0, {S("Imported 0 night(s)"), S("Skipped 2 night(s) already stored")}},
    };
    for (const ImportCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(cli_.path(S("case.json")), c.content);
        const CliRun r = run({S("import"), cli_.path(S("case.json"))});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        for (const QString& line : c.lines)
            EXPECT_TRUE((c.exitCode ? r.err : r.out).contains(line)) << (r.out + r.err).toStdString();
    }
    EXPECT_EQ(listedIds().size(), 2);
    // Out-of-range values were kept out of the settings; the one valid value went in.
    const QString ini = QString::fromUtf8(readAll(QDir(data_).filePath(S("Dormivox/Dormivox.ini"))));
    EXPECT_TRUE(ini.contains(S("appTheme=Dark"))) << ini.toStdString();
    EXPECT_FALSE(ini.contains(S("storageLimitMB"))) << ini.toStdString();
}

// Another writer adds nights while the import runs (here a trigger adds one for each night the
// import stores): the count is of the nights this import stored.
TEST_F(CliBadInput, ImportCountsOnlyTheNightsItStored) {
    importNights({backupNight(kIdB)});
    storeSql(R"(CREATE TRIGGER other_writer AFTER INSERT ON sessions WHEN NEW.notes IS NOT 'other' BEGIN
                INSERT INTO sessions (uuid, start_date, snore_score, breath_flow_score, bdi, breathing_rate,
                    sleep_quality, notes, factor_ids, remedy_ids, recording_mode)
                VALUES (upper(hex(randomblob(4))) || '-0000-4000-8000-000000000000', 0, 0, 0, 0, 0, 0,
                        'other', '[]', '[]', 'Snore Only'); END)");
    writeAll(cli_.path(S("one.json")), backup({backupNight(kIdA)}));
    const CliRun r = run({S("import"), cli_.path(S("one.json"))});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(S("Imported 1 night(s)\n"))) << r.out.toStdString();
}

// Output onto what is not a regular file is written into it, never replaced by a file.
TEST_F(CliBadInput, OutputGoesIntoStandardOutputAndFifos) {
    importNights({backupNight(kIdA)});
    const QByteArray header = "Timestamp,SnoreLevel,BreathLabel,EnergyDB\n";
    for (const char* target : {"-", "/dev/stdout"}) {
        SCOPED_TRACE(target);
        const CliRun r = run({S("export-csv"), S(kIdA), S("-o"), S(target)});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.startsWith(S(header))) << r.out.toStdString();
        EXPECT_EQ(r.out.count(QLatin1Char('\n')), 1 + 36); // no file name after the data
    }
    const CliRun png = run({S("chart"), S(kIdA), S("-o"), S("-")});
    EXPECT_EQ(png.exitCode, 0) << png.err.toStdString();

    const QString fifo = cli_.path(S("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QByteArray received;
    std::thread reader([&] {
        QFile in(fifo);
        if (in.open(QIODevice::ReadOnly))
            received = in.readAll();
    });
    const CliRun r = run({S("backup"), S("-o"), fifo});
    reader.join();
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QJsonDocument::fromJson(received).isObject()) << received.left(200).toStdString();
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// Every writer keeps what the target is: the loop's own file renames itself into place, which
// must not replace a link or turn "-" into a file of that name; a report goes where -o says.
TEST_F(CliBadInput, WritersKeepLinksAndStandardOutput) {
    const CliRun toOut = run({S("sleep-sound"), S("waves"), S("-o"), S("-")});
    EXPECT_EQ(toOut.exitCode, 0) << toOut.err.toStdString();
    EXPECT_TRUE(toOut.out.startsWith(S("caff"))) << toOut.out.left(8).toStdString();
    EXPECT_FALSE(QFileInfo::exists(cli_.path(S("-"))));

    const QString real = cli_.path(S("real.caf")), link = cli_.path(S("link.caf"));
    writeAll(real, "old");
    ASSERT_TRUE(QFile::link(real, link));
    EXPECT_EQ(run({S("sleep-sound"), S("waves"), S("-o"), link}).exitCode, 0);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_GT(QFileInfo(real).size(), 1'000'000);

    importNights({backupNight(kIdA)});
    const QString report = cli_.path(S("report.txt"));
    const CliRun written = run({S("report"), S(kIdA), S("-o"), report});
    EXPECT_EQ(written.exitCode, 0) << written.err.toStdString();
    EXPECT_EQ(written.out, report + QLatin1Char('\n'));
    EXPECT_EQ(QString::fromUtf8(readAll(report)), run({S("report"), S(kIdA)}).out);
}

// What does not fit on the standard output is a failure, not a short success.
// (classify writes nothing but its rows, so the limit holds only for them.)
TEST_F(CliBadInput, AFullStandardOutputFails) {
    const QString night = cli_.demoNight(S("n.wav"), 0.01);
    RunLimits full;
    full.fileSizeLimit = 100;
    full.standardOutputFile = cli_.path(S("out.csv"));
    const CliRun r = cli_.run({S("classify"), night}, full);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(S("-: File too large"))) << r.err.toStdString();
    EXPECT_EQ(QFileInfo(full.standardOutputFile).size(), 100);
}

// A disk that fills up during an export leaves the earlier file as it was; the reason is the
// system's own, on stderr. (The limit leaves room for the store's 32 KiB shared-memory file.)
TEST_F(CliBadInput, ExportOntoAFullDiskKeepsTheEarlierFile) {
    QByteArray many;
    for (int i = 0; i < 2000; ++i)
        many += QByteArray(i ? "," : "") + R"({"startTime": )" + QByteArray::number(i * 5) + R"(, "energydB": 55.25})";
    importNights({R"({"id": ")" + QByteArray(kIdA) + R"(", "startDate": "2025-03-10T23:00:00Z", "segments": [)" + many + "]}"});
    const QString csv = cli_.path(S("a.csv")), json = cli_.path(S("b.json"));
    ASSERT_EQ(run({S("export-csv"), S(kIdA), S("-o"), csv}).exitCode, 0);
    ASSERT_EQ(run({S("backup"), S("-o"), json}).exitCode, 0);
    const QByteArray csvBefore = readAll(csv), jsonBefore = readAll(json);
    ASSERT_GT(csvBefore.size(), 40000);
    RunLimits full;
    full.fileSizeLimit = 40000;
    for (const QStringList& args : {QStringList{S("export-csv"), S(kIdA), S("-o"), csv},
                                    QStringList{S("backup"), S("-o"), json}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CliRun r = run(args, full);
        EXPECT_EQ(r.exitCode, 1);
        ASSERT_EQ(r.errLines().size(), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(S("File too large"))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    EXPECT_EQ(readAll(csv), csvBefore);
    EXPECT_EQ(readAll(json), jsonBefore);
    EXPECT_TRUE(QDir(cli_.path(QString())).entryList({S(".*")}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

// A disk that fills up during analyze: the report of what was analysed is printed, but the
// command fails and says what the store kept.
TEST_F(CliBadInput, AnalyzeOntoAFullDiskSaysTheNightWasNotStoredWhole) {
    importNights({backupNight(kIdB)}); // the store exists before the limit applies
    const QString wav = cli_.demoNight(S("n.wav"), 0.01, 0.6);
    RunLimits full;
    full.fileSizeLimit = std::max<qint64>(QFileInfo(QDir(data_).filePath(S("Dormivox.store"))).size(), 32768) + 4096;
    const CliRun r = run({S("analyze"), wav, S("--mode"), S("Snore Only"), S("--json")}, full);
    EXPECT_FALSE(r.crashed);
    EXPECT_EQ(r.exitCode, 1);
    ASSERT_EQ(r.errLines().size(), 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(S("not stored whole"))) << r.err.toStdString();
    const QString id = QJsonDocument::fromJson(r.out.toUtf8()).object().value(S("id")).toString();
    ASSERT_FALSE(id.isEmpty()) << r.out.toStdString();
    // The line tells the truth about the store.
    const bool stored = listedIds().contains(id);
    EXPECT_EQ(r.err.contains(S("nothing of it is in the store")), !stored) << r.err.toStdString();
}

// Commands that only read work in a data directory the user may not write, and change nothing.
TEST_F(CliBadInput, ReadOnlyDataDirectoryServesTheReadingCommands) {
    importNights({backupNight(kIdA)});
    const QString wav = cli_.demoNight(S("n.wav"), 0.002);
    const QString out = cli_.path(S("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    cli_.shareHome();
    QFile::setPermissions(out, QFile::Permissions(0x7777));
    QFile::setPermissions(cli_.path(S("in.json")), QFile::Permissions(0x6644));
    QFile::setPermissions(wav, QFile::Permissions(0x6644));
    ASSERT_TRUE(QFile::setPermissions(data_, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                 QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    const QStringList before = QDir(data_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    RunLimits user;
    user.unprivileged = true;
    const QList<QStringList> commands{
        {S("list")},
        {S("report"), S(kIdA)},
        {S("export-csv"), S(kIdA), S("-o"), out + S("/a.csv")},
        {S("export-csv"), S("-o"), out + S("/all.csv")},
        {S("backup"), S("-o"), out + S("/b.json")},
        {S("chart"), S(kIdA), S("-o"), out + S("/a.png")},
        {S("classify"), S("--no-classifier"), wav},
    };
    for (const QStringList& args : commands) {
        SCOPED_TRACE(args.first().toStdString());
        const CliRun r = run(args, user);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(!r.out.isEmpty() || args.first() == S("chart"));
    }
    EXPECT_FALSE(QImage(out + S("/a.png")).isNull());
    EXPECT_EQ(QDir(data_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    // Writing commands still say plainly that they cannot write there.
    const CliRun import = run({S("import"), cli_.path(S("in.json"))}, user);
    EXPECT_EQ(import.exitCode, 1);
    QFile::setPermissions(data_, QFile::Permissions(0x7755));
}

} // namespace
