#include "viewmodels/NightPipeline.h"
#include "models/AppLogger.h"
#include "models/AppSettings.h"
#include "platform/AudioFiles.h"
#include "platform/AudioInputFile.h"
#include "platform/Scheduler.h"
#include "services/AudioRecordingService.h"
#include "services/DecimalFormat.h"
#include "services/SnoreDetectionEngine.h"
#include "services/ReadAheadClassifier.h"
#include "services/SnoringClassifier.h"
#include "services/SoundClassifierService.h"
#include "viewmodels/NightPortAdapters.h"
#include "viewmodels/RecordViewModel.h"
#include <QFileInfo>
#include <QTemporaryDir>

namespace {
NightResult failure(const QString& error) {
    NightResult result;
    result.error = error;
    return result;
}

QDateTime defaultStart(const QString& path, double durationSeconds) {
    return QFileInfo(path).lastModified().addMSecs(-qint64(durationSeconds * 1000));
}

/// The night's own settings: the user's real settings are never touched by a replayed night.
std::unique_ptr<AppSettings> nightSettings(const QTemporaryDir& dir, const NightOptions& options) {
    auto settings = std::make_unique<AppSettings>(
        std::make_unique<QSettings>(dir.filePath("night.ini"), QSettings::IniFormat));
    settings->setRecordingMode(options.recordingMode);
    settings->setSensitivityLevel(options.sensitivityLevel);
    return settings;
}
} // namespace

// The whole night's object graph, as the app wires it, around one file input.
struct NightPipeline::Rig {
    Rig(ModelContext& context, const QString& path, const NightOptions& options, const QDateTime& start)
        : settings(nightSettings(scratch, options)), clock(start),
          classifier(makeClassifier(options, clock, logger)), engine(clock, logger, classifier.get()),
          capture([this, path] { return makeInput(path); }, classifier.get(), clock, logger),
          captureAdapter(capture), analyzer(engine),
          night({&captureAdapter, &analyzer, &quiet, &quiet, &quiet, settings.get(), &logger, &clock}) {
        night.setup(&context);
        night.setSelectedFactorIDs(options.factorIDs);
        night.setSelectedRemedyIDs(options.remedyIDs);
    }

    // The classifier's results reach the night inline, so it has seen every buffer of a segment
    // before that segment is classified, exactly as a live night that keeps up; the classifier
    // itself runs on the decoding thread, ahead of the night.
    std::unique_ptr<SoundClassifierService> makeClassifier(const NightOptions& options, Scheduler& scheduler,
                                                           AppLogger& log) {
        if (!options.useClassifier)
            return nullptr;
        auto readAhead = std::make_unique<ReadAheadClassifier>(std::make_unique<SnoringClassifier>());
        ahead = readAhead.get();
        return std::make_unique<SoundClassifierService>(std::move(readAhead),
                                                        SoundClassifierService::Mode::Synchronous, scheduler, &log);
    }

    std::unique_ptr<AudioInput> makeInput(const QString& path) {
        auto file = std::make_unique<FileAudioInput>(path, FileAudioInput::Mode::manual);
        if (ahead)
            file->setReadAheadTap([this](const float* samples, std::size_t count) { ahead->feed(samples, count); });
        input = file.get();
        return file;
    }

    QTemporaryDir scratch;
    std::unique_ptr<AppSettings> settings;
    AppLogger& logger = AppLogger::shared();
    ManualScheduler clock;
    ReadAheadClassifier* ahead = nullptr;
    std::unique_ptr<SoundClassifierService> classifier;
    SnoreDetectionEngine engine;
    FileAudioInput* input = nullptr;
    int damagedPackets = 0;
    double recordedSeconds = 0;
    QString readError;
    AudioRecordingService capture;
    CaptureAdapter captureAdapter;
    AnalyzerAdapter analyzer;
    SilentNightPeripherals quiet;
    RecordViewModel night;
};

NightResult NightPipeline::analyzeFile(const QString& path, const NightOptions& options,
                                       const std::function<void(double)>& progress) {
    QString error;
    const auto info = readAudioFileInfo(path, &error);
    if (!info)
        return failure(path + QStringLiteral(": ") + error);
    if (info->durationSeconds < kMinimumSeconds)
        return failure(path + QStringLiteral(": recording shorter than 5 seconds"));
    Rig rig(context_, path, options, options.start.value_or(defaultStart(path, info->durationSeconds)));
    rig.night.startSession();
    if (rig.night.sessionState().kind != SessionState::Kind::recording || !rig.input)
        return failure(path + QStringLiteral(": could not start the night"));
    const bool interrupted = !replay(rig, info->durationSeconds, progress);
    RecordViewModel& night = rig.night;
    if (night.sessionState().kind != SessionState::Kind::finished) // a failed input stopped it already
        night.stopSession();
    rig.capture.audioWriter().waitForIdle(); // the night is stored again with its last clips
    if (night.sessionState().kind != SessionState::Kind::finished)
        return failure(path + QStringLiteral(": the night could not be stored"));
    // A header may promise more than the file holds (a copy cut short): what was read decides.
    if (rig.recordedSeconds < kMinimumSeconds) {
        const SessionPtr stored = night.currentSession();
        context_.remove(stored);
        context_.save();
        rig.capture.deleteSessionAudioNow(stored->id());
        return failure(path + QStringLiteral(": recording shorter than 5 seconds (%1 s could be read)")
                                  .arg(printfText("%.1f", rig.recordedSeconds)));
    }
    return {night.currentSession(), {}, interrupted, night.storageProblem(), night.lostClipCount(),
            rig.damagedPackets, rig.readError};
}

// Pumps the file through the night on its own clock; false when a stop was requested. The night
// runs ahead of the segment classifier and the clip writer by a few segments at most.
bool NightPipeline::replay(Rig& rig, double durationSeconds, const std::function<void(double)>& progress) {
    const double rate = rig.input->sampleRate();
    bool complete = true;
    for (;;) {
        if (stopRequested_) {
            complete = false;
            break;
        }
        // The clock moves first, so a segment is processed at or after its own end.
        rig.clock.advance(AudioInput::kBufferFrames / rate);
        if (!rig.input->pump())
            break;
        rig.analyzer.worker().waitForBacklog(kAnalysisBacklog);
        rig.analyzer.worker().deliverResults();
        rig.capture.audioWriter().waitForBacklog(kWriterBacklog);
        if (progress)
            progress(std::min(1.0, rig.input->framesDelivered() / rate / durationSeconds));
    }
    // The night ends where its audio ends.
    const double recorded = rig.input->framesDelivered() / rate;
    rig.recordedSeconds = recorded;
    rig.damagedPackets = rig.input->damagedPackets();
    rig.readError = rig.input->readError();
    rig.clock.setNow(rig.night.currentSession()->startDate().addMSecs(qint64(recorded * 1000)));
    return complete;
}
