#pragma once
// One night from a recording made elsewhere, run through the same pipeline as a live night:
// file input → capture service → night controller → store. The night runs on the recording's own
// clock (a ManualScheduler advanced by the audio), so elapsed times, clip names and the night's
// end follow the audio, and it runs as fast as the file decodes.
#include "models/ModelContext.h"
#include <QDateTime>
#include <QStringList>
#include <atomic>
#include <functional>
#include <optional>

struct NightOptions {
    QString recordingMode = QStringLiteral("Snore Episodes"); ///< raw RecordingMode
    QStringList factorIDs;
    QStringList remedyIDs;
    /// When the recording began; absent: the file's modification time minus its duration.
    std::optional<QDateTime> start;
    bool useClassifier = true;
    int sensitivityLevel = 3;
};

struct NightResult {
    SessionPtr session; ///< the stored night; null on failure
    QString error;      ///< why there is no night
    bool interrupted = false;
    /// The night controller's storageProblem and lostClipCount: empty and 0 when the night and
    /// every clip of it were stored whole.
    QString storageProblem;
    int lostClipCount = 0;
    /// Damaged packets of the recording that were skipped (the night is made of the rest).
    int damagedPackets = 0;
    /// Why the recording could not be read to its end; the night is stored up to there.
    QString readError;
};

class NightPipeline {
public:
    /// Shortest recording that makes a night, in seconds: one whole segment.
    static constexpr double kMinimumSeconds = 5.0;

    explicit NightPipeline(ModelContext& context) : context_(context) {}

    /// Runs the whole file; progress gets the fraction done (0…1) now and then.
    NightResult analyzeFile(const QString& path, const NightOptions& options,
                            const std::function<void(double)>& progress = {});
    /// Asks a running analyzeFile to stop at the next buffer; the night is stored up to there.
    void requestStop() { stopRequested_ = true; }

private:
    struct Rig;
    static constexpr std::size_t kWriterBacklog = 4;
    static constexpr std::size_t kAnalysisBacklog = 2;
    bool replay(Rig& rig, double durationSeconds, const std::function<void(double)>& progress);

    ModelContext& context_;
    std::atomic<bool> stopRequested_{false};
};
