#include "viewmodels/NightPipeline.h"
#include "models/AppLogger.h"
#include "models/AppSettings.h"
#include "platform/AudioFiles.h"
#include "platform/AudioInputFile.h"
#include "platform/Scheduler.h"
#include "services/AudioRecordingService.h"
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

NightResult NightPipeline::analyzeFile(const QString& path, const NightOptions& options,
                                       const std::function<void(double)>& progress) {
    QString error;
    const auto info = readAudioFileInfo(path, &error);
    if (!info)
        return failure(path + QStringLiteral(": ") + error);
    if (info->durationSeconds < kMinimumSeconds)
        return failure(path + QStringLiteral(": recording shorter than 5 seconds"));

    QTemporaryDir scratch;
    auto settings = nightSettings(scratch, options);
    AppLogger& logger = AppLogger::shared();
    ManualScheduler clock(options.start.value_or(defaultStart(path, info->durationSeconds)));
    // The classifier's results reach the night inline, so it has seen every buffer of a segment
    // before that segment is classified, exactly as a live night that keeps up; the classifier
    // itself runs on the decoding thread, ahead of the night.
    std::unique_ptr<SoundClassifierService> classifier;
    ReadAheadClassifier* ahead = nullptr;
    if (options.useClassifier) {
        auto readAhead = std::make_unique<ReadAheadClassifier>(std::make_unique<SnoringClassifier>());
        ahead = readAhead.get();
        classifier = std::make_unique<SoundClassifierService>(
            std::move(readAhead), SoundClassifierService::Mode::Synchronous, clock, &logger);
    }
    SnoreDetectionEngine engine(clock, logger, classifier.get());
    FileAudioInput* input = nullptr;
    AudioRecordingService capture(
        [&input, &path, ahead] {
            auto file = std::make_unique<FileAudioInput>(path, FileAudioInput::Mode::manual);
            if (ahead)
                file->setReadAheadTap([ahead](const float* samples, std::size_t count) { ahead->feed(samples, count); });
            input = file.get();
            return file;
        },
        classifier.get(), clock, logger);
    CaptureAdapter captureAdapter(capture);
    AnalyzerAdapter analyzer(engine);
    SilentNightPeripherals quiet;
    RecordViewModel night({&captureAdapter, &analyzer, &quiet, &quiet, &quiet, settings.get(),
                           &logger, &clock});
    night.setup(&context_);
    night.setSelectedFactorIDs(options.factorIDs);
    night.setSelectedRemedyIDs(options.remedyIDs);
    night.startSession();
    if (night.sessionState().kind != SessionState::Kind::recording || !input)
        return failure(path + QStringLiteral(": could not start the night"));

    const double rate = input->sampleRate();
    bool interrupted = false;
    for (;;) {
        if (stopRequested_) {
            interrupted = true;
            break;
        }
        // The clock moves first, so a segment is processed at or after its own end.
        clock.advance(AudioInput::kBufferFrames / rate);
        if (!input->pump())
            break;
        if (progress)
            progress(std::min(1.0, input->framesDelivered() / rate / info->durationSeconds));
    }
    const double recorded = input->framesDelivered() / rate;
    // The night ends where its audio ends.
    clock.setNow(night.currentSession()->startDate().addMSecs(qint64(recorded * 1000)));
    night.stopSession();
    if (night.sessionState().kind != SessionState::Kind::finished)
        return failure(path + QStringLiteral(": the night could not be stored"));
    return {night.currentSession(), {}, interrupted, night.storageProblem(), night.lostClipCount()};
}
