// demo-night: a synthetic night as a WAV file; sleep-sound: one of the app's sleep-sound loops.
#include "cli/CliCommands.h"
#include "cli/CliSupport.h"
#include "dsp/SleepSoundSynth.h"
#include "platform/AtomicFile.h"
#include "platform/AudioFiles.h"
#include "services/DemoNightGenerator.h"
#include "services/SoundscapePlayer.h"
#include <QFileInfo>
#include <random>

namespace cli {

namespace {
/// A number option within [lo, hi]; absent after printing a usage error.
std::optional<double> numberOption(const CommandLine& line, const char* name, double fallback,
                                   double lo, double hi) {
    // An absent option returns the fallback without a range check, so a caller has to pass a
    // default that lies inside its own limits, as 8 does for 0.0005 to 12. An empty result means
    // the usage error is already printed. Callers test the optional and not the number, because 0
    // is a legal value for --snoring-share.
    if (!line.isSet(QLatin1String(name)))
        return fallback;
    bool ok = false;
    const double value = line.value(QLatin1String(name)).toDouble(&ok);
    if (!ok || !(value >= lo && value <= hi)) {
        usageError(line.command(), QStringLiteral("--%1 must be a number from %2 to %3")
                                       .arg(QLatin1String(name)).arg(lo).arg(hi));
        return std::nullopt;
    }
    return value;
}

/// --seed as a whole number (default 1); absent after printing a usage error.
std::optional<unsigned long long> seedOption(const CommandLine& line) {
    if (!line.isSet(QStringLiteral("seed")))
        return 1;
    bool ok = false;
    // Zero is a valid seed, so failure is read from ok and not from the result. Text such as
    // "1.5", or a number too large for 64 bits, clears ok.
    const unsigned long long seed = line.value(QStringLiteral("seed")).toULongLong(&ok);
    if (!ok) {
        usageError(line.command(), QStringLiteral("--seed must be a whole number"));
        return std::nullopt;
    }
    return seed;
}

/// The night's plan as CSV, one row per snoring bout or other sound: what the night's segments
/// are scored against.
bool writePlan(const QString& path, const DemoNightOptions& options, QString* error) {
    // The plan is computed afresh from the options and not taken from the audio. It describes the
    // night only when the WAV writer gets the same options, seed included.
    const DemoNightGenerator generator(options);
    QByteArray csv = "kind,start_s,duration_s\n";
    for (const DemoNightEvent& e : generator.events()) {
        // The last branch takes whatever is not snoring, cough or door, so a new kind would be
        // written as speech until it gets a case here.
        const char* kind = e.kind == DemoNightEvent::Kind::snoring ? "snoring"
                           : e.kind == DemoNightEvent::Kind::cough ? "cough"
                           : e.kind == DemoNightEvent::Kind::door  ? "door"
                                                                   : "speech";
        // Times are seconds rounded to milliseconds: a cough at 12.34567 lasting 0.4 gives
        // "cough,12.346,0.400". QByteArray::number() uses a decimal point in any locale, so a
        // value cannot add a comma to the row.
        csv += QByteArray(kind) + ',' + QByteArray::number(e.start, 'f', 3) + ',' +
               QByteArray::number(e.duration, 'f', 3) + '\n';
    }
    AtomicFile file(path);
    // The steps run left to right and stop at the first failure, so a short write is not
    // committed. The reason is then read from the same file object.
    if (!file.open() || file.write(csv) != csv.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
} // namespace

int runDemoNight(const QStringList& args) {
    CommandLine line(QStringLiteral("demo-night"),
                     QStringLiteral("-o FILE [--hours H] [--seed N] [--snoring-share X] [--rate HZ] [--plan FILE]"),
                     QStringLiteral("Writes a synthetic night (room noise, breathing, snoring bouts, "
                                    "a few other sounds) as a 16-bit mono WAV file."));
    line.addOutputOption(QStringLiteral("The WAV file to write."));
    line.addOption({QStringLiteral("hours"), QStringLiteral("Length of the night (default 8)."), QStringLiteral("H")});
    line.addOption({QStringLiteral("seed"), QStringLiteral("Same seed, same night (default 1)."), QStringLiteral("N")});
    line.addOption({QStringLiteral("snoring-share"), QStringLiteral("Share of the night spent snoring, 0 to 1 (default 0.25)."), QStringLiteral("X")});
    line.addOption({QStringLiteral("rate"), QStringLiteral("Sample rate, 22050 or 48000 (default 48000)."), QStringLiteral("HZ")});
    line.addOption({QStringLiteral("plan"),
                    QStringLiteral("Also write the night's snoring bouts and other sounds to FILE as CSV."),
                    QStringLiteral("FILE")});
    // A value from parse() is the exit code to end with; an empty one means carry on.
    if (auto exit = line.parse(args, 0, 0))
        return *exit;
    QString target;
    if (auto exit = line.requireOutput(target))
        return *exit;
    DemoNightOptions options;
    // The upper limit keeps the sound within a WAV header's 32-bit size field: 12 h × 3600 s ×
    // 48000 Hz × 2 bytes is 4,147,200,000, below 4,294,967,296, while 13 hours would need
    // 4,492,800,000.
    const auto hours = numberOption(line, "hours", 8, 0.0005, 12);
    const auto share = numberOption(line, "snoring-share", 0.25, 0, 1);
    const auto rate = numberOption(line, "rate", 48000, 0, 1e6);
    // All three options are read before this test, so one run reports each bad one.
    if (!hours || !share || !rate)
        return kExitUsage;
    // The range given above is just a coarse filter: 44100 passes it and is refused here. Both
    // allowed rates are exact as doubles, so the comparison is exact and the later cast to int
    // loses nothing.
    if (*rate != 22050 && *rate != 48000)
        return usageError(line.command(), QStringLiteral("--rate must be 22050 or 48000"));
    const auto seed = seedOption(line);
    if (!seed)
        return kExitUsage;
    options.seed = *seed;
    options.hours = *hours;
    options.snoringShare = *share;
    options.sampleRate = int(*rate);
    QString error;
    // The plan first: it is quick, and a failure then leaves no night behind.
    if (const QString plan = line.value(QStringLiteral("plan")); !plan.isEmpty() &&
        !writePlan(outputPath(plan), options, &error))
        return fail(plan, error);
    // The file is written to the resolved path, while the error names the target as the user typed
    // it. A plan written above stays if this step fails.
    if (!writeDemoNightWav(outputPath(target), options, &error))
        return fail(target, error);
    return 0;
}

// The microphone hears the sleep sound the app plays beside the bed, so the classifier is checked
// on these very loops (tools/evaluate_classifier.py).
int runSleepSound(const QStringList& args) {
    CommandLine line(QStringLiteral("sleep-sound"), QStringLiteral("ID -o FILE [--seed N] | --list"),
                     QStringLiteral("Writes the app's sleep-sound loop ID as the app plays it: 15 s at "
                                    "22 050 Hz, 32-bit float CAF. --list prints the IDs, one a line."));
    line.addOutputOption(QStringLiteral("The CAF file to write."));
    line.addOption({QStringLiteral("seed"), QStringLiteral("Same seed, same loop (default 1)."), QStringLiteral("N")});
    line.addOption({QStringLiteral("list"), QStringLiteral("Print the sleep sounds' IDs in the app's order and end.")});
    // The ID is optional for the parser because --list goes without one; its absence is checked by
    // hand further down.
    if (auto exit = line.parse(args, 0, 1))
        return *exit;
    QStringList ids;
    for (const Soundscape& s : Soundscape::all(true))
        ids << s.id;
    // This has to come before the checks for the ID and -o, since --list needs neither.
    if (line.isSet(QStringLiteral("list"))) {
        out(ids.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        return 0;
    }
    if (line.positional().isEmpty())
        return usageError(line.command(), QStringLiteral("missing the sleep sound's ID (--list names them)"));
    QString target;
    if (auto exit = line.requireOutput(target))
        return *exit;
    const QString id = line.positional().first();
    // The accepted IDs are the same list that --list prints, so the two cannot drift apart.
    if (!ids.contains(id))
        return usageError(line.command(), QStringLiteral("ID must be one of %1").arg(ids.join(QStringLiteral(", "))));
    const auto seed = seedOption(line);
    if (!seed)
        return kExitUsage;
    std::mt19937_64 engine(*seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // The synthesizer draws its random numbers through this callback. The engine is captured by
    // reference so that its state advances from call to call; a copy made per call would repeat
    // one number. The standard fixes the engine's sequence but not the distribution's algorithm,
    // so a seed's exact loop can differ between standard libraries.
    const std::vector<float> loop = synthesizeSleepSound(id.toStdString(), [&] { return unit(engine); });
    QString error;
    const QString path = outputPath(target);
    const auto scratch = scratchFor(path, &error);
    if (!scratch)
        return fail(target, error);
    const QString made = scratch->filePath(QStringLiteral("loop.caf"));
    // The loop is finished under a temporary name and moved only after a successful write. The
    // scratch object has to stay alive until the move is done, because the file lies in its
    // folder.
    if (!writeCafFloat32(made, loop.data(), loop.size(), kSynthSampleRate, &error) ||
        !moveIntoPlace(made, path, &error))
        return fail(target, error);
    return 0;
}

} // namespace cli
