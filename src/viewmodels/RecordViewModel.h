#pragma once
// The one controller of a night: countdown with the sleep sound, capture, segment processing and
// episodes, screen dimming, alarm, and saving the night. Lives as long as the process.
#include "models/AppLogger.h"
#include "models/AppSettings.h"
#include "models/ModelContext.h"
#include "platform/Scheduler.h"
#include "viewmodels/NightPorts.h"
#include <QPointer>
#include <QSet>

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
    /// Empty while every store save and clip or episode write of this night succeeded; otherwise
    /// the latest failure's own text. Kept until the controller is reset for the next night.
    Q_PROPERTY(QString storageProblem READ storageProblem NOTIFY storageProblemChanged FINAL)
    /// Clips and episodes of this night whose write failed.
    Q_PROPERTY(int lostClipCount READ lostClipCount NOTIFY storageProblemChanged FINAL)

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
    /// Seconds between the periodic auto-saves while a night records or pauses.
    static constexpr double kPeriodicAutoSaveSeconds = 300;
    /// The gap in seconds of recording time that ends a snoring episode.
    static constexpr double kEpisodeGapThreshold = 60;
    /// Longest episode held in memory, in seconds of audio; longer snoring is written in pieces.
    static constexpr double kMaxEpisodeSeconds = 600;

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

    void processSegment(float db, const std::vector<float>& samples, double sampleRate);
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
    const QString& storageProblem() const { return storageProblem_; }
    int lostClipCount() const { return lostClipCount_; }
    const SessionPtr& currentSession() const { return currentSession_; }
    const std::vector<SegmentPtr>& segments() const { return segments_; }
    const std::vector<AudioSamplePtr>& audioSamples() const { return audioSamples_; }
    std::size_t episodeBufferSize() const { return episodeBuffer_.size(); }

signals:
    void sessionStateChanged();
    void elapsedTimeChanged();
    void currentLevelChanged();
    void waveformSamplesChanged();
    void countdownRemainingChanged();
    void selectionChanged();
    void showResultsChanged();
    void isScreenDimmedChanged();
    void storageProblemChanged();

private:
    void setState(SessionState state);
    void setCountdownRemaining(double seconds);
    void setScreenDimmed(bool dimmed);
    void startCountdown();
    void countdownTick();
    void transitionToRecording();
    void beginRecording();
    void scheduleScreenDim();
    void restoreScreen();
    void cancelTimer(Scheduler::TimerId& id);
    void applySensitivity();
    RecordingMode currentRecordingMode() const;
    void handleCapturedSegment(const SessionPtr& night, float db, std::vector<float> samples,
                               double rate);
    void addToEpisode(const std::vector<float>& samples, double sampleRate);
    void saveClip(const std::vector<float>& samples, double sampleRate, SnoreLevel level);
    void linkRecords(bool skipLinked);
    void scoreSession();
    void saveToStore();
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
    double originalBrightness_ = 1;
    QString storageProblem_;
    int lostClipCount_ = 0;

    Scheduler::TimerId countdownTimer_ = 0;
    Scheduler::TimerId screenDimTimer_ = 0;
    Scheduler::TimerId delayedStartTimer_ = 0;
    Scheduler::TimerId autoSaveTimer_ = 0;

    std::vector<SegmentPtr> segments_;
    std::vector<AudioSamplePtr> audioSamples_;
    std::vector<float> episodeBuffer_;
    double episodeSampleRate_ = 0;
    double episodeStartTime_ = 0;
    double lastSnoreTime_ = 0;
    int episodeCounter_ = 0;
    QList<QMetaObject::Connection> setupConnections_;
};
