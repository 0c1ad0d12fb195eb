#pragma once
// Controller behind the review of one finished night: the playable clip list, the per-level
// breakdown, clip playback with a 0.1-s progress timer, protection and "not snoring" marks with
// the score recalculation, the rest rating, the notes and the night's export for sharing.
// One instance per opening of the detail screen.
#include "models/ModelContext.h"
#include "platform/AudioPlayer.h"
#include "platform/AudioPlayerPreparation.h"
#include "platform/Scheduler.h"
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <functional>
#include <memory>

/// The night metrics the recalculation needs (the analysis engine's formulas).
struct NightMetricFunctions {
    std::function<float(const std::vector<SegmentPtr>&, float totalMinutes)> computeSnoreScore;
    std::function<float(const std::vector<SegmentPtr>&)> computeBreathFlowScore;
    std::function<float(const std::vector<SegmentPtr>&, float totalHours)> computeBDI;
    /// The analysis engine's formulas.
    static NightMetricFunctions engine();
};

/// The export service's two per-night products.
struct SessionExportFunctions {
    std::function<QString(SleepSession&)> generateSessionReport;
    std::function<std::optional<QString>(SleepSession&)> exportSessionToCSV;
    /// The app's export service.
    static SessionExportFunctions exportService();
};

struct ResultsDependencies {
    AudioPlayerFactory& players;
    Scheduler& scheduler;
    NightMetricFunctions metrics;
    SessionExportFunctions exporter;
    /// The app's collaborators: system player and clock, the engine's metrics, the export service.
    static ResultsDependencies app();
};

/// One row of the breakdown: a snoring level with time.
struct SnoreLevelShare {
    SnoreLevel level;
    float minutes = 0;
    float percentage = 0; ///< of the night's total sleep minutes; 0 when that is 0
};

class ResultsViewModel : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResultsViewModel)
    Q_PROPERTY(bool hasSession READ hasSession NOTIFY sessionChanged FINAL)
    Q_PROPERTY(QVariantMap session READ sessionVariant NOTIFY sessionChanged FINAL)
    Q_PROPERTY(QVariantList segments READ segmentsVariant NOTIFY sessionChanged FINAL)
    Q_PROPERTY(QVariantList snoreLevelBreakdown READ breakdownVariant NOTIFY sessionChanged FINAL)
    Q_PROPERTY(float totalSnoreMinutes READ totalSnoreMinutes NOTIFY sessionChanged FINAL)
    Q_PROPERTY(QVariantList sortedAudioSamples READ samplesVariant NOTIFY samplesChanged FINAL)
    Q_PROPERTY(int sampleCount READ sampleCount NOTIFY samplesChanged FINAL)
    Q_PROPERTY(bool isPlayingAudio READ isPlayingAudio NOTIFY isPlayingAudioChanged FINAL)
    /// A clip asked for is still being decoded (its player plays once ready).
    Q_PROPERTY(bool isPreparingAudio READ isPreparingAudio NOTIFY isPreparingAudioChanged FINAL)
    Q_PROPERTY(int currentSampleIndex READ currentSampleIndex NOTIFY currentSampleIndexChanged FINAL)
    Q_PROPERTY(double playbackProgress READ playbackProgress NOTIFY playbackProgressChanged FINAL)
    Q_PROPERTY(int restRating READ restRating WRITE saveRestRating NOTIFY restRatingChanged FINAL)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY notesChanged FINAL)
    Q_PROPERTY(bool showShareSheet READ showShareSheet WRITE setShowShareSheet NOTIFY showShareSheetChanged FINAL)
    Q_PROPERTY(QVariantList shareItems READ shareItems NOTIFY shareItemsChanged FINAL)

public:
    explicit ResultsViewModel(ResultsDependencies dependencies, QObject* parent = nullptr);
    ~ResultsViewModel() override;

    /// Loads the night to review; keeps the context for saving every edit.
    void setup(const SessionPtr& session, ModelContext* context);
    const SessionPtr& session() const { return session_; }
    bool hasSession() const { return session_ != nullptr; }

    /// The night's clips not marked as not snoring, by timestamp (stable).
    std::vector<AudioSamplePtr> sortedAudioSamples() const;
    /// quiet, light, loud, epic: each level with time, in that order.
    std::vector<SnoreLevelShare> snoreLevelBreakdown() const;

    /// Starts making the current clip's player off the main thread; it plays once ready.
    Q_INVOKABLE void playCurrentSample();
    /// Also drops a clip still being prepared.
    Q_INVOKABLE void stopPlayback();
    Q_INVOKABLE void nextSample();
    Q_INVOKABLE void previousSample();
    void toggleProtection(const AudioSamplePtr& sample);
    /// Recomputes Snore Score, BreathFlow and BDI without the segments within 30 s of a clip
    /// marked as not snoring, and saves.
    Q_INVOKABLE void recalculateScores();
    /// Marks the clip, recalculates, and keeps the current index inside the shrunken list.
    void markNotSnoring(const AudioSamplePtr& sample);
    /// Plays the first playable clip within 30 s of a tapped segment's start; none: nothing.
    Q_INVOKABLE void playSampleNearSegment(double segmentStartTime);
    Q_INVOKABLE void saveRestRating(int rating);
    Q_INVOKABLE void saveNotes();
    Q_INVOKABLE void exportSession();

    /// Index-based forms for the screen (index into sortedAudioSamples).
    Q_INVOKABLE void toggleProtectionAt(int index);
    Q_INVOKABLE void markNotSnoringAt(int index);

    bool isPlayingAudio() const { return isPlayingAudio_; }
    bool isPreparingAudio() const { return isPreparingAudio_; }
    int currentSampleIndex() const { return currentSampleIndex_; }
    double playbackProgress() const { return playbackProgress_; }
    int restRating() const { return restRating_; }
    const QString& notes() const { return notes_; }
    void setNotes(const QString& notes);
    bool showShareSheet() const { return showShareSheet_; }
    void setShowShareSheet(bool show);
    const QVariantList& shareItems() const { return shareItems_; }

    /// The night, its segments, the breakdown and the playable clips as QML reads them.
    QVariantMap sessionVariant() const;
    QVariantList segmentsVariant() const;
    QVariantList breakdownVariant() const;
    QVariantList samplesVariant() const;

signals:
    void sessionChanged();
    void samplesChanged();
    void isPlayingAudioChanged();
    void isPreparingAudioChanged();
    void currentSampleIndexChanged();
    void playbackProgressChanged();
    void restRatingChanged();
    void notesChanged();
    void showShareSheetChanged();
    void shareItemsChanged();

private:
    void startPlayer(std::unique_ptr<AudioPlayer> player, const QString& error);
    void startPlaybackTimer();
    void cancelPlaybackTimer();
    void onPlaybackTick();
    void save();
    void setIsPlayingAudio(bool value);
    void setIsPreparingAudio(bool preparing);
    void setCurrentSampleIndex(int index);
    void setPlaybackProgress(double progress);
    AudioSamplePtr sampleAt(int index) const;
    float totalSnoreMinutes() const;
    int sampleCount() const { return int(sortedAudioSamples().size()); }

    ResultsDependencies deps_;
    SessionPtr session_;
    QPointer<ModelContext> context_;
    std::unique_ptr<AudioPlayer> audioPlayer_;
    /// Dropped with the controller, so a player finished later reaches nothing.
    AudioPlayerPreparation preparation_;
    std::optional<Scheduler::TimerId> playbackTimer_;
    bool isPlayingAudio_ = false;
    bool isPreparingAudio_ = false;
    int currentSampleIndex_ = 0;
    double playbackProgress_ = 0;
    int restRating_ = 0;
    QString notes_;
    bool showShareSheet_ = false;
    QVariantList shareItems_;
};
