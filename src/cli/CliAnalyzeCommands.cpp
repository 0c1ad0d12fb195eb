// Commands that run the night pipeline on recordings: analyze (stores nights) and classify
// (prints each segment's verdict, stores nothing).
#include "cli/CliCommands.h"
#include "cli/CliNightJson.h"
#include "cli/CliProgress.h"
#include "cli/CliSupport.h"
#include "models/AppLogger.h"
#include "models/AppSettings.h"
#include "platform/AudioFiles.h"
#include "platform/AudioInput.h"
#include "platform/Scheduler.h"
#include "services/DecimalFormat.h"
#include "services/ExportService.h"
#include "services/SnoreDetectionEngine.h"
#include "services/SnoringClassifier.h"
#include "services/SoundClassifierService.h"
#include "viewmodels/NightPipeline.h"
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <cmath>
#include <utility>

namespace cli {

namespace {

/// A readable regular file, or a failure line naming it.
bool checkInputFile(const QString& path) {
    const QFileInfo info(path);
    // fail prints the line and gives an exit code; comparing that with 0 turns a failure code into
    // false. Existence is tested first, because a missing path is not a file or readable either
    // and would be reported with the wrong reason.
    if (!info.exists())
        return fail(path, QStringLiteral("no such file")) == 0;
    if (!info.isFile())
        return fail(path, QStringLiteral("not a file")) == 0;
    if (!info.isReadable())
        return fail(path, QStringLiteral("permission denied")) == 0;
    return true;
}

const QString kSensitivity = QStringLiteral("sensitivity");

void addSensitivityOption(CommandLine& line) {
    line.addOption({kSensitivity, QStringLiteral("Detection sensitivity 1 (very low) to 5 (very high); "
                                                 "default: the settings'."),
                    QStringLiteral("LEVEL")});
}

/// --sensitivity, else the settings' level (one that names no level is medium); absent after a
/// usage error.
std::optional<SensitivityLevel> sensitivityOption(const CommandLine& line) {
    if (!line.isSet(kSensitivity))
        return enumFromRaw<SensitivityLevel>(AppSettings::shared().sensitivityLevel())
            .value_or(SensitivityLevel::medium);
    // Two kinds of bad value end in the same usage error: text such as "high" clears ok, and a
    // number such as 9 parses but names no level.
    bool ok = false;
    const auto level = enumFromRaw<SensitivityLevel>(line.value(kSensitivity).toInt(&ok));
    if (!ok || !level) {
        usageError(line.command(), QStringLiteral("--sensitivity must be a whole number from 1 to 5"));
        return std::nullopt;
    }
    return level;
}

QStringList idList(const CommandLine& line, const char* name) {
    // Empty parts are dropped, so "a,,b" gives two ids and an empty value gives an empty list.
    return line.value(QLatin1String(name)).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

/// The night's options from the command line; absent after a usage error.
std::optional<NightOptions> nightOptions(const CommandLine& line) {
    NightOptions options;
    const QString userMode = AppSettings::shared().recordingMode();
    // A typed mode is taken as it stands and checked below. The settings' mode is used if it names
    // a known mode, otherwise Snore Episodes steps in, so a bad stored setting never causes the
    // usage error.
    options.recordingMode = line.isSet(QStringLiteral("mode")) ? line.value(QStringLiteral("mode"))
                          : enumFromRaw<RecordingMode>(userMode) ? userMode
                          : rawValue(RecordingMode::snoreEpisodes);
    if (!enumFromRaw<RecordingMode>(options.recordingMode)) {
        usageError(line.command(), QStringLiteral("unknown mode \"%1\" (one of: Snore Episodes, Snore "
                                                  "Episodes And Sounds, Snore Only, Snore And Sounds)")
                                       .arg(options.recordingMode));
        return std::nullopt;
    }
    options.factorIDs = idList(line, "factors");
    options.remedyIDs = idList(line, "remedies");
    const auto sensitivity = sensitivityOption(line);
    if (!sensitivity)
        return std::nullopt;
    options.sensitivityLevel = rawValue(*sensitivity);
    if (line.isSet(QStringLiteral("start"))) {
        // Qt reads a time without an offset as local time, so 2024-05-01T22:30:00 means half past
        // ten here and the same text with a trailing Z means UTC. Without the option,
        // options.start is left as it was constructed.
        const QDateTime start = QDateTime::fromString(line.value(QStringLiteral("start")), Qt::ISODateWithMs);
        if (!start.isValid()) {
            usageError(line.command(), QStringLiteral("--start must be an ISO 8601 date and time"));
            return std::nullopt;
        }
        options.start = start;
    }
    return options;
}

/// Holds the night back to the pace of the recording (--realtime).
class RealTimePacer {
public:
    // The clock starts with the object, so build it right before the analysis begins.
    explicit RealTimePacer(double seconds) : seconds_(seconds) { clock_.start(); }
    void pace(double fraction) {
        // Milliseconds after the start at which this much audio would have been heard: a quarter
        // of an 8-hour recording (28800 s) is due at 7200000. Counting from the start, not from
        // the previous call, keeps small delays from adding up.
        const qint64 due = qint64(fraction * seconds_ * 1000);
        if (due > clock_.elapsed())
            QThread::msleep(quint64(due - clock_.elapsed()));
    }

private:
    double seconds_;
    QElapsedTimer clock_;
};

/// What the store holds of a night that could not be stored whole, read back through a
/// connection of its own (the night's object in memory holds more than reached the file).
QString keptOfNight(const QUuid& id, const QString& storePath) {
    const auto store = ModelContainer::openReadOnly(storePath);
    const auto stored = store ? store->mainContext().fetchSession(id) : std::nullopt;
    // Two levels of absence: an empty optional means that the store could not be opened or the
    // query failed, while a null session inside it means that the query worked and found no such
    // night.
    if (!stored)
        return QStringLiteral("the store cannot be read back");
    if (!*stored)
        return QStringLiteral("nothing of it is in the store");
    return QStringLiteral("the store holds %1 of it (%2 segments, %3 clips)")
        .arg((*stored)->formattedDuration(true))
        .arg((*stored)->segments().size())
        .arg((*stored)->audioSamples().size());
}

/// The failure line of a night whose save or clip writes failed: what failed and what was kept.
QString notStoredWhole(const NightResult& result, const QString& storePath) {
    // Builds one line from the parts that apply, for example "the night was not stored whole (disk
    // full); 2 clip(s) lost; " followed by what keptOfNight finds. Needs a result with a session,
    // since its id is looked up.
    QString text = QStringLiteral("the night was not stored whole");
    if (!result.storageProblem.isEmpty())
        text += QStringLiteral(" (") + result.storageProblem + QLatin1Char(')');
    if (result.lostClipCount > 0)
        text += QStringLiteral("; %1 clip(s) lost").arg(result.lostClipCount);
    return text + QStringLiteral("; ") + keptOfNight(result.session->id(), storePath);
}

/// The warning for a recording some of whose audio could not be decoded and was left out.
QString damagedAudioNote(int packets) {
    return QStringLiteral("%1 damaged piece(s) of audio skipped; the rest was analysed").arg(packets);
}

/// Runs one file into the store; prints its report or JSON. The exit code.
int analyzeOne(ModelContext& context, const QString& storePath, const QString& path,
               const NightOptions& options, bool realTime, bool json) {
    if (!checkInputFile(path))
        return kExitFailure;
    NightPipeline pipeline(context);
    ProgressBar bar(QFileInfo(path).fileName());
    std::optional<RealTimePacer> pacer;
    // If the file's length cannot be read there is no pacer, and the night runs at full speed.
    if (realTime)
        if (const auto info = readAudioFileInfo(path))
            pacer.emplace(info->durationSeconds);
    // Progress drives everything here: the bar, the pacing and the stop request. An interrupt does
    // not abandon the call; it asks the pipeline to stop, and the result still carries what was
    // analysed up to then. The lambda holds references to locals, which outlive this call.
    const NightResult result = pipeline.analyzeFile(path, options, [&](double fraction) {
        bar.update(fraction);
        if (pacer)
            pacer->pace(fraction);
        if (InterruptGuard::interrupted())
            pipeline.requestStop();
    });
    bar.finish();
    if (!result.session)
        return fail(QString(), result.error);
    SleepSession& night = *result.session;
    // Printed before the checks below, so a night that was cut short or not stored whole still
    // gets its report.
    out(json ? jsonLine(nightDetailJson(night))
             : ExportService(AppSettings::shared()).generateSessionReport(night) + QStringLiteral("\n\n"));
    // Has to come before the read error and the interruption, because their messages say that the
    // night is stored up to some point, which would be untrue after a failed save.
    if (!result.storageProblem.isEmpty() || result.lostClipCount > 0)
        return fail(path, notStoredWhole(result, storePath));
    // A warning: the code from fail is dropped, so damaged audio alone does not make the file
    // count as failed.
    if (result.damagedPackets > 0)
        fail(path, damagedAudioNote(result.damagedPackets));
    if (!result.readError.isEmpty())
        return fail(path, result.readError + QStringLiteral("; the night is stored up to there (%1)")
                                                 .arg(night.formattedDuration()));
    // Also just a message here; runAnalyze sees the interrupt itself and returns 130.
    if (result.interrupted)
        fail(path, QStringLiteral("interrupted; the night is stored up to where it got (%1)")
                       .arg(night.formattedDuration()));
    return 0;
}

} // namespace

int runAnalyze(const QStringList& args) {
    CommandLine line(QStringLiteral("analyze"),
                     QStringLiteral("FILE... [--mode MODE] [--factors id,id] [--remedies id,id] "
                                    "[--start ISO] [--sensitivity LEVEL] [--realtime] [--json]"),
                     QStringLiteral("Replays each recording as one night through the night "
                                    "pipeline, stores it and prints its report."));
    line.addOption({QStringLiteral("mode"), QStringLiteral("Recording mode (default: the settings')."), QStringLiteral("MODE")});
    line.addOption({QStringLiteral("factors"), QStringLiteral("Pre-sleep factor ids, comma-separated."), QStringLiteral("IDS")});
    line.addOption({QStringLiteral("remedies"), QStringLiteral("Remedy ids, comma-separated."), QStringLiteral("IDS")});
    line.addOption({QStringLiteral("start"), QStringLiteral("When the recording began (default: the file's time minus its length)."), QStringLiteral("ISO")});
    addSensitivityOption(line);
    line.addOption({QStringLiteral("realtime"), QStringLiteral("Replay at the recording's own pace.")});
    line.addOption({QStringLiteral("json"), QStringLiteral("Print one JSON object per night instead of the report.")});
    if (auto exit = line.parse(args, 1, -1))
        return *exit;
    // Lives to the end of the function, so it covers opening the store and all the files.
    const InterruptGuard guard;
    // Comes before nightOptions reads the settings and before the store is opened.
    if (!applyDataDirectory(line))
        return kExitFailure;
    // Checked before the store is opened, so a usage error leaves it alone. The same options, a
    // --start included, go to each file.
    const auto options = nightOptions(line);
    if (!options)
        return kExitUsage;
    const auto store = openStore();
    if (!store)
        return kExitFailure;
    int exitCode = 0;
    for (const QString& path : line.positional()) {
        if (InterruptGuard::interrupted())
            return 130; // the usual status of a command ended by Ctrl-C
        // One failed file does not stop the others, but its failure stays in the exit code.
        if (analyzeOne(store->mainContext(), store->path(), path, *options,
                       line.isSet(QStringLiteral("realtime")), line.isSet(QStringLiteral("json"))) != 0)
            exitCode = kExitFailure;
    }
    // Catches an interrupt during the last file, which the test at the top of the loop no longer
    // sees. It takes precedence over a failure code.
    return InterruptGuard::interrupted() ? 130 : exitCode;
}

namespace {

QString csvField(const QString& text) {
    // Quotes are added just when the text holds a comma, a quote or a line feed, and inner quotes
    // are doubled: a"b becomes "a""b".
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

/// One file cut into segments as a live night cuts it: a fresh engine and classifier, the
/// classifier fed every buffer before the segment that ends in it is classified, and both on a
/// clock that follows the audio.
class SegmentPrinter {
public:
    SegmentPrinter(const QString& path, bool useClassifier, SensitivityLevel sensitivity)
        : path_(path), logger_(QString()), clock_(QDateTime::fromSecsSinceEpoch(0, Qt::UTC)) {
        // With the classifier off the pointer stays null; the engine is handed that null, and
        // emitSegment leaves the three classifier columns empty.
        if (useClassifier)
            classifier_ = std::make_unique<SoundClassifierService>(
                std::make_unique<SnoringClassifier>(), SoundClassifierService::Mode::Synchronous,
                clock_, &logger_);
        engine_ = std::make_unique<SnoreDetectionEngine>(clock_, logger_, classifier_.get());
        engine_->setSensitivity(sensitivity);
    }

    /// Prints every segment of the file; false after printing why.
    bool run() {
        AudioFileReader reader;
        QString error;
        if (!reader.open(path_, &error))
            return fail(path_, error) == 0;
        rate_ = reader.sampleRate();
        // Five seconds in whole samples: 110250 at 22050 Hz. Must be set before collect runs,
        // which with a length of 0 would take nothing and never finish its loop.
        segmentLength_ = std::size_t(std::floor(rate_ * 5.0));
        engine_->setSampleRate(rate_);
        if (classifier_)
            classifier_->startAnalysis(rate_);
        std::vector<float> buffer(AudioInput::kBufferFrames);
        std::int64_t sampleTime = 0;
        while (const std::size_t n = reader.read(buffer.data(), buffer.size())) {
            // The clock is moved to the end of the buffer first, because collect may close a
            // segment inside it and ask for the evidence at that moment.
            clock_.advance(double(n) / rate_);
            if (classifier_)
                classifier_->analyzeBuffer(buffer.data(), int(n), sampleTime);
            // Raised after the classifier has had the buffer, since it is passed the position of
            // the buffer's first sample.
            sampleTime += std::int64_t(n);
            collect(buffer.data(), n);
            // An interrupt is not a failure of the file, and the unfinished segment is dropped;
            // runClassify then returns 130.
            if (InterruptGuard::interrupted())
                return true;
        }
        // A read of 0 ends the loop both at the end of the file and on an error, so the two are
        // told apart here. Rows printed before the error stay printed.
        if (!reader.error().isEmpty())
            return fail(path_, reader.error()) == 0;
        if (reader.damagedPackets() > 0)
            fail(path_, damagedAudioNote(reader.damagedPackets()));
        // In a longer file the remainder is left out: 12 seconds give two rows, and the last 2
        // seconds give none.
        if (index_ == 0 && !pending_.empty())
            emitSegment(pending_); // a file shorter than one segment is a segment of its own
        if (index_ == 0 && pending_.empty())
            return fail(path_, QStringLiteral("no audio in the file")) == 0;
        return true;
    }

private:
    void collect(const float* samples, std::size_t n) {
        while (n > 0) {
            // Takes no more than the open segment still needs, so a segment boundary may fall
            // inside a buffer. With a length of 110250, 110000 samples pending and 4096 arriving,
            // 250 complete the segment and 3846 begin the next.
            const std::size_t take = std::min(n, segmentLength_ - pending_.size());
            pending_.insert(pending_.end(), samples, samples + take);
            samples += take;
            n -= take;
            if (pending_.size() == segmentLength_) {
                emitSegment(pending_);
                pending_.clear();
            }
        }
    }

    void emitSegment(const std::vector<float>& samples) {
        static bool headerPrinted = false; // once per process, before the first row
        if (!std::exchange(headerPrinted, true))
            out(QStringLiteral("file,segment,start_s,snore_level,breath_label,energy_db,"
                               "classifier_snore_confidence,classifier_top_label,"
                               "classifier_top_confidence\n"));
        const SegmentClassification verdict =
            engine_->classifySegment(std::span<const float>(samples), engine_->currentEvidence());
        // Left empty without the classifier, so that each row keeps its nine columns.
        QString confidence, topLabel, topConfidence;
        if (classifier_) {
            confidence = printfText("%.3f", double(classifier_->reading().lastSnoreConfidence));
            topLabel = classifier_->topLabel();
            topConfidence = printfText("%.3f", double(classifier_->topConfidence()));
        }
        // One pass over the pattern: a "%2" in the file's name must stay as it is.
        out(QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9\n")
                .arg(csvField(path_), QString::number(index_),
                     QString::number(double(index_) * double(segmentLength_) / rate_, 'f', 3),
                     rawValue(verdict.snoreLevel), rawValue(verdict.breathLabel),
                     printfText("%.1f", double(verdict.energydB)), confidence, csvField(topLabel),
                     topConfidence));
        // Raised after the row is printed, so numbering starts at 0; run also uses it to tell
        // whether the file has given a segment yet.
        ++index_;
    }

    QString path_;
    // The logger and the clock are declared ahead of the classifier and the engine, which are
    // built with them, and the engine comes after the classifier it points to. Members are
    // destroyed in reverse, so keep this order.
    AppLogger logger_;
    ManualScheduler clock_;
    std::unique_ptr<SoundClassifierService> classifier_;
    std::unique_ptr<SnoreDetectionEngine> engine_;
    double rate_ = 0;
    std::size_t segmentLength_ = 0;
    // The segment being filled; between calls of collect it is shorter than segmentLength_.
    std::vector<float> pending_;
    int index_ = 0;
};

} // namespace

int runClassify(const QStringList& args) {
    CommandLine line(QStringLiteral("classify"),
                     QStringLiteral("FILE... [--no-classifier] [--sensitivity LEVEL]"),
                     QStringLiteral("Cuts each recording into 5-second segments and prints each "
                                    "segment's verdict as CSV. Stores nothing."));
    line.addOption({QStringLiteral("no-classifier"),
                    QStringLiteral("Decide from the fixed rules alone, without the sound classifier.")});
    addSensitivityOption(line);
    if (auto exit = line.parse(args, 1, -1))
        return *exit;
    if (!applyDataDirectory(line, true))
        return kExitFailure;
    const auto sensitivity = sensitivityOption(line);
    if (!sensitivity)
        return kExitUsage;
    const InterruptGuard guard;
    int exitCode = 0;
    for (const QString& path : line.positional()) {
        // A file that fails the check gets no printer. Each other file gets a new one, so
        // numbering, clock and classifier state do not carry over from the file before.
        if (!checkInputFile(path) ||
            !SegmentPrinter(path, !line.isSet(QStringLiteral("no-classifier")), *sensitivity).run())
            exitCode = kExitFailure;
        // Asked after each file, because run reports an interrupted file as a success.
        if (InterruptGuard::interrupted())
            return 130;
    }
    return exitCode;
}

} // namespace cli
