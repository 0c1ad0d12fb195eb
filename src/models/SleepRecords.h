#pragma once
// The stored records of a night: SleepSession, its 5-second SleepSegments and its kept
// AudioSamples. Records are shared reference objects (one object per stored record, owned by the
// store's context); equality is identity. Relations keep both sides consistent.
#include "models/RecordEnums.h"
#include <QDateTime>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class SleepSession;
class ModelContext;

/// Bookkeeping the record store keeps on each record: its row and whether it changed since the
/// last save. Only the store reads or clears it.
struct StoreState {
    qint64 rowId = 0; ///< 0 while the record has never been saved
    bool dirty = true;
};

class SleepSegment : public std::enable_shared_from_this<SleepSegment> {
public:
    SleepSegment(double startTime, SnoreLevel snoreLevel, BreathLabel breathLabel, float energydB);
    /// Rebuilds a stored segment whose strings may name no case.
    SleepSegment(double startTime, QString snoreLevel, QString breathLabelRaw, float energydB);

    double startTime() const { return startTime_; }              ///< seconds of recording time
    const QString& snoreLevel() const { return snoreLevel_; }    ///< raw SnoreLevel
    const QString& breathLabelRaw() const { return breathLabelRaw_; }
    float energydB() const { return energydB_; }                 ///< estimated SPL, dB
    std::shared_ptr<SleepSession> session() const { return session_.lock(); }
    /// Moves the segment to another night (or none), updating both nights' lists.
    void setSession(const std::shared_ptr<SleepSession>& session);

    StoreState& storeState() { return store_; }

private:
    friend class SleepSession;
    double startTime_;
    QString snoreLevel_;
    QString breathLabelRaw_;
    float energydB_;
    std::weak_ptr<SleepSession> session_;
    StoreState store_;
};

class AudioSample : public std::enable_shared_from_this<AudioSample> {
public:
    AudioSample(double timestamp, float duration, QString filePath, SnoreLevel snoreLevel,
                bool isProtected = false, bool isMarkedNotSnoring = false);
    AudioSample(double timestamp, float duration, QString filePath, QString snoreLevelRaw,
                bool isProtected, bool isMarkedNotSnoring);

    double timestamp() const { return timestamp_; } ///< seconds of recording time
    float duration() const { return duration_; }    ///< seconds of audio in the file
    /// Relative to the documents directory, inside "AudioSessions".
    const QString& filePath() const { return filePath_; }
    const QString& snoreLevelRaw() const { return snoreLevelRaw_; }
    bool isProtected() const { return isProtected_; }
    bool isMarkedNotSnoring() const { return isMarkedNotSnoring_; }
    void setProtected(bool value);
    void setMarkedNotSnoring(bool value);
    std::shared_ptr<SleepSession> session() const { return session_.lock(); }
    void setSession(const std::shared_ptr<SleepSession>& session);

    /// Documents directory + filePath; absent when there is no documents directory.
    std::optional<QString> fileURL() const;
    /// "%02d:%02d:%02d" of the whole seconds of timestamp.
    QString formattedTimestamp() const;

    StoreState& storeState() { return store_; }

private:
    friend class SleepSession;
    double timestamp_;
    float duration_;
    QString filePath_;
    QString snoreLevelRaw_;
    bool isProtected_;
    bool isMarkedNotSnoring_;
    std::weak_ptr<SleepSession> session_;
    StoreState store_;
};

using SegmentPtr = std::shared_ptr<SleepSegment>;
using AudioSamplePtr = std::shared_ptr<AudioSample>;

/// Every stored field with the value a new night holds.
struct SleepSessionFields {
    QUuid id = QUuid::createUuid();
    QDateTime startDate = QDateTime::currentDateTimeUtc();
    std::optional<QDateTime> endDate;
    float snoreScore = 0;
    float breathFlowScore = 0;
    float bdi = 0;
    float breathingRate = 0;
    float sleepQuality = 0;
    std::optional<int> restRating;
    std::optional<QString> notes;
    QStringList factorIDs;
    QStringList remedyIDs;
    QString recordingMode = QStringLiteral("Snore Only");
};


class SleepSession : public std::enable_shared_from_this<SleepSession> {
public:
    using Fields = SleepSessionFields;

    static std::shared_ptr<SleepSession> create(Fields fields = {});

    const QUuid& id() const { return f_.id; }
    /// The id in its standard textual form (upper case, no braces): the audio folder's name.
    QString idString() const;
    const QDateTime& startDate() const { return f_.startDate; }
    const std::optional<QDateTime>& endDate() const { return f_.endDate; }
    float snoreScore() const { return f_.snoreScore; }
    float breathFlowScore() const { return f_.breathFlowScore; }
    float bdi() const { return f_.bdi; }
    float breathingRate() const { return f_.breathingRate; }
    float sleepQuality() const { return f_.sleepQuality; }
    const std::optional<int>& restRating() const { return f_.restRating; }
    const std::optional<QString>& notes() const { return f_.notes; }
    const QStringList& factorIDs() const { return f_.factorIDs; }
    const QStringList& remedyIDs() const { return f_.remedyIDs; }
    const QString& recordingMode() const { return f_.recordingMode; }
    const Fields& fields() const { return f_; }

    void setStartDate(const QDateTime& v) { edit(f_.startDate, v); }
    void setEndDate(const std::optional<QDateTime>& v) { edit(f_.endDate, v); }
    void setSnoreScore(float v) { edit(f_.snoreScore, v); }
    void setBreathFlowScore(float v) { edit(f_.breathFlowScore, v); }
    void setBdi(float v) { edit(f_.bdi, v); }
    void setBreathingRate(float v) { edit(f_.breathingRate, v); }
    void setSleepQuality(float v) { edit(f_.sleepQuality, v); }
    void setRestRating(const std::optional<int>& v) { edit(f_.restRating, v); }
    void setNotes(const std::optional<QString>& v) { edit(f_.notes, v); }
    void setFactorIDs(const QStringList& v) { edit(f_.factorIDs, v); }
    void setRemedyIDs(const QStringList& v) { edit(f_.remedyIDs, v); }
    void setRecordingMode(const QString& v) { edit(f_.recordingMode, v); }

    /// The night's segments and clips, in no particular order; loaded on first read.
    const std::vector<SegmentPtr>& segments();
    const std::vector<AudioSamplePtr>& audioSamples();
    void addSegment(const SegmentPtr& segment);
    void addAudioSample(const AudioSamplePtr& sample);
    void removeSegment(const SegmentPtr& segment);
    void removeAudioSample(const AudioSamplePtr& sample);

    /// Length of the night in minutes; 0 while endDate is absent.
    float totalSleepMinutes() const;
    /// "%dh %02dmin" / "%dч %02dмин"; "--:--" while endDate is absent.
    QString formattedDuration() const;
    /// The same in a fixed language.
    QString formattedDuration(bool english) const;
    /// Minutes per level (count × 5 s ÷ 60), an entry for each of the six levels.
    std::array<float, 6> snoreMinutesByLevel();
    float totalSnoreMinutes();
    /// "green", "yellow", "orange" or "red" by snoreScore (<25, <50, <100, ≥100).
    QString snoreScoreColor() const;

    StoreState& storeState() { return store_; }
    /// Set by the store for a night whose relations are still on disk; runs once on first read.
    void setRelationLoader(std::function<void(SleepSession&)> loader);
    bool relationsLoaded() const { return !loader_; }
    /// Why the stored segments of this night could not be read (reading them first); empty when
    /// they are whole. A damaged night has no segments in memory and must not be shown as data.
    const QString& damage();
    void setDamage(QString reason) { damage_ = std::move(reason); }

private:
    explicit SleepSession(Fields fields) : f_(std::move(fields)) {}
    template <typename T> void edit(T& field, const T& value) {
        if (!(field == value)) {
            field = value;
            store_.dirty = true;
        }
    }
    void loadRelations();

    Fields f_;
    std::vector<SegmentPtr> segments_;
    std::vector<AudioSamplePtr> audioSamples_;
    std::function<void(SleepSession&)> loader_;
    QString damage_;
    StoreState store_;
};

using SessionPtr = std::shared_ptr<SleepSession>;
