#pragma once
// The one controller of a night: countdown with the sleep sound, capture, segment processing and
// episodes, screen dimming, alarm, and saving the night. Lives as long as the process.
#include "models/AppLogger.h"
#include "models/AppSettings.h"
#include "models/ModelContext.h"
#include "platform/Scheduler.h"
#include "services/SessionAudioStorage.h"
#include "viewmodels/NightPorts.h"
#include <QPointer>
#include <QSet>
#include <map>

class RecordViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString sessionStateName READ sessionStateName NOTIFY sessionStateChanged FINAL)
    Q_PROPERTY(double elapsedTime READ elapsedTime NOTIFY elapsedTimeChanged FINAL)
    Q_PROPERTY(float currentLevel READ currentLevel NOTIFY currentLevelChanged FINAL)
    Q_PROPERTY(QList<float> waveformSamples READ waveformSamples NOTIFY waveformSamplesChanged FINAL)
    Q_PROPERTY(double countdownRemaining READ countdownRemaining NOTIFY countdownRemainingChanged FINAL)
    Q_PROPERTY(QString formattedCountdown READ formattedCountdown NOTIFY countdownRemainingChanged FINAL)
    Q_PROPERTY(QString formattedElapsedTime READ formattedElapsedTime NOTIFY elapsedTimeChanged FINAL)
    Q_PROPERTY(QStringList selectedFactorIDs READ selectedFactorIDs WRITE setSelectedFactorIDs NOTIFY selectionChanged FINAL)
    Q_PROPERTY(QStringList selectedRemedyIDs READ selectedRemedyIDs WRITE setSelectedRemedyIDs NOTIFY selectionChanged FINAL)
    Q_PROPERTY(QString selectedSoundscape READ selectedSoundscape WRITE setSelectedSoundscape NOTIFY selectionChanged FINAL)
    Q_PROPERTY(int sleepDelay READ sleepDelayMinutes WRITE setSleepDelayMinutes NOTIFY selectionChanged FINAL)
    Q_PROPERTY(bool alarmEnabled READ alarmEnabled WRITE setAlarmEnabled NOTIFY selectionChanged FINAL)
    Q_PROPERTY(QDateTime alarmTime READ alarmTime WRITE setAlarmTime NOTIFY selectionChanged FINAL)
    Q_PROPERTY(bool showResults READ showResults NOTIFY showResultsChanged FINAL)
    Q_PROPERTY(bool isScreenDimmed READ isScreenDimmed NOTIFY isScreenDimmedChanged FINAL)
    /// The capture's own error when the last start failed; empty once a night starts or resets.
    Q_PROPERTY(QString startError READ startError NOTIFY startErrorChanged FINAL)
    /// The id of `currentSession` in its standard form; empty without one.
    Q_PROPERTY(QString currentSessionId READ currentSessionId NOTIFY sessionStateChanged FINAL)
    /// Empty while every store save and clip or episode write of this night succeeded; otherwise
    /// the latest failure's own text. Kept until the controller is reset for the next night.
    Q_PROPERTY(QString storageProblem READ storageProblem NOTIFY storageProblemChanged FINAL)
    /// Clips and episodes of this night whose write failed.
    Q_PROPERTY(int lostClipCount READ lostClipCount NOTIFY storageProblemChanged FINAL)
    /// Clips or episodes of a night are still being written (after a stop: its results gain
    /// them when they are complete).
    Q_PROPERTY(bool isWritingAudio READ isWritingAudio NOTIFY isWritingAudioChanged FINAL)

public:
    struct Collaborators {
        NightCapture* capture;
        NightAnalyzer* analyzer;
        NightSleepSound* sleepSound;
        NightAlarm* alarm;
        ScreenControl* screen;
        AppSettings* settings;
        AppLogger* logger;
        Scheduler* scheduler;
    };
    /// Seconds between the auto-saves while a night records or pauses, the first one as long after
    /// the start: a night that dies (a crash, a killed app, a flat battery) loses at most this much
    /// of its segments, a night that dies in its first minutes is still stored, and its recovered
    /// episode has a night to join. A save costs a few milliseconds even late in a long night.
    static constexpr double kAutoSaveSeconds = 60;
    /// The gap in seconds of recording time that ends a snoring episode.
    static constexpr double kEpisodeGapThreshold = 60;
    /// Longest episode, in seconds of audio; longer snoring is written in pieces.
    static constexpr double kMaxEpisodeSeconds = 600;
    /// Longest wait for the clip writer when the app quits, in seconds.
    static constexpr double kQuitWriteWaitSeconds = 3;

    explicit RecordViewModel(Collaborators collaborators, QObject* parent = nullptr);
    ~RecordViewModel() override;

    void setup(ModelContext* modelContext);
    Q_INVOKABLE void startSession();
    Q_INVOKABLE void skipToRecording();
    Q_INVOKABLE void pauseSession();
    Q_INVOKABLE void resumeSession();
    Q_INVOKABLE void stopSession();
    Q_INVOKABLE void resetSession();
    Q_INVOKABLE void wakeScreenTemporarily();
    /// The app is about to become inactive or hidden, or to quit.
    Q_INVOKABLE void autoSaveSession();
    /// The app is about to quit: the clips and episodes already handed to the writer are waited
    /// for (at most kQuitWriteWaitSeconds) so that they join their night, then the night is
    /// auto-saved. A stopped night whose last files come in then is saved again with them.
    void saveBeforeQuit();
    /// Episodes a night never finished because the process died: their audio, saved from its
    /// journal at a later start, joins the stored night as an episode would have; without the
    /// night (it died before its first save) the file is removed.
    void adoptRecoveredEpisodes(const std::vector<RecoveredEpisode>& episodes);

    /// A classified segment joins the night (its record, and its audio as the mode asks).
    void processSegment(const SegmentClassification& verdict, CapturedSegment segment);
    void flushEpisode();

    const SessionState& sessionState() const { return state_; }
    QString sessionStateName() const;
    double elapsedTime() const { return elapsedTime_; }
    float currentLevel() const { return currentLevel_; }
    const QList<float>& waveformSamples() const { return waveform_; }
    double countdownRemaining() const { return countdownRemaining_; }
    QString formattedCountdown() const;
    QString formattedElapsedTime() const;
    QStringList selectedFactorIDs() const { return selectedFactorIDs_.values(); }
    void setSelectedFactorIDs(const QStringList& ids);
    QStringList selectedRemedyIDs() const { return selectedRemedyIDs_.values(); }
    void setSelectedRemedyIDs(const QStringList& ids);
    QString selectedSoundscape() const { return selectedSoundscape_; }
    void setSelectedSoundscape(const QString& id);
    SleepDelay sleepDelay() const { return sleepDelay_; }
    void setSleepDelay(SleepDelay delay);
    int sleepDelayMinutes() const { return rawValue(sleepDelay_); }
    void setSleepDelayMinutes(int minutes);
    bool alarmEnabled() const { return alarmEnabled_; }
    void setAlarmEnabled(bool enabled);
    QDateTime alarmTime() const { return alarmTime_; }
    void setAlarmTime(const QDateTime& time);
    bool showResults() const { return showResults_; }
    bool isScreenDimmed() const { return isScreenDimmed_; }
    const QString& startError() const { return startError_; }
    QString currentSessionId() const;
    const QString& storageProblem() const { return storageProblem_; }
    int lostClipCount() const { return lostClipCount_; }
    bool isWritingAudio() const { return !pendingClips_.empty(); }
    const SessionPtr& currentSession() const { return currentSession_; }
    const std::vector<SegmentPtr>& segments() const { return segments_; }
    const std::vector<AudioSamplePtr>& audioSamples() const { return audioSamples_; }
    /// Samples of the open episode; 0 when none is open.
    std::size_t openEpisodeSamples() const { return episodeSamples_; }

signals:
    void sessionStateChanged();
    void elapsedTimeChanged();
    void currentLevelChanged();
    void waveformSamplesChanged();
    void countdownRemainingChanged();
    void selectionChanged();
    void showResultsChanged();
    void isScreenDimmedChanged();
    void startErrorChanged();
    void storageProblemChanged();
    void isWritingAudioChanged();

private:
    void setState(SessionState state);
    void setCountdownRemaining(double seconds);
    void setScreenDimmed(bool dimmed);
    void setStartError(const QString& error);
    void startCountdown();
    void countdownTick();
    void transitionToRecording();
    void beginRecording();
    void scheduleScreenDim();
    void restoreScreen();
    void cancelTimer(Scheduler::TimerId& id);
    void applySensitivity();
    RecordingMode currentRecordingMode() const;
    bool isCapturing(const SessionPtr& night) const;
    void captureFailed(const QString& message);
    void handleCapturedSegment(const SessionPtr& night, std::vector<float> samples, double rate);
    void addToEpisode(CapturedSegment segment);
    void saveClip(CapturedSegment segment, SnoreLevel level);
    void expectClip(NightCapture::ClipTicket ticket, double timestamp, float duration, SnoreLevel level,
                    int episodeNumber);
    void clipWritten(quint64 ticket, const QString& path, const QString& error);
    bool isWritingAudioFor(const SessionPtr& night) const;
    void logSessionSaved(SleepSession& night);
    void linkRecords(bool skipLinked);
    void scoreSession();
    bool saveNight(const SessionPtr& night); ///< false after logging and reporting why
    void reportStorageProblem(const QString& problem, bool lostClip);
    void clearStorageProblem();

    Collaborators c_;
    QPointer<ModelContext> modelContext_;
    SessionState state_;
    double elapsedTime_ = 0;
    float currentLevel_ = 0;
    QList<float> waveform_;
    double countdownRemaining_ = 0;
    QSet<QString> selectedFactorIDs_;
    QSet<QString> selectedRemedyIDs_;
    QString selectedSoundscape_;
    SleepDelay sleepDelay_ = SleepDelay::none;
    bool alarmEnabled_ = false;
    QDateTime alarmTime_;
    SessionPtr currentSession_;
    bool showResults_ = false;
    bool isScreenDimmed_ = false;
    QString startError_;
    double originalBrightness_ = 1;
    QString storageProblem_;
    int lostClipCount_ = 0;

    Scheduler::TimerId countdownTimer_ = 0;
    Scheduler::TimerId screenDimTimer_ = 0;
    Scheduler::TimerId delayedStartTimer_ = 0;
    Scheduler::TimerId autoSaveTimer_ = 0;

    std::vector<SegmentPtr> segments_;
    std::vector<AudioSamplePtr> audioSamples_;
    NightCapture::ClipTicket episode_ = 0;
    std::size_t episodeSamples_ = 0;
    double episodeSampleRate_ = 0;
    double episodeStartTime_ = 0;
    double lastSnoreTime_ = 0;
    double lastHandOver_ = 0; ///< recording time given to the night's latest segment
    int episodeCounter_ = 0;
    QList<QMetaObject::Connection> setupConnections_;

    /// Clips and episodes asked of the writer, until their outcome arrives.
    struct PendingClip {
        SessionPtr night;
        double timestamp;
        float duration;
        SnoreLevel level;
        int episodeNumber; ///< 0 for a single-segment clip
    };
    std::map<NightCapture::ClipTicket, PendingClip> pendingClips_;
};
