#pragma once
// Writes a night's clips and episodes on its own worker thread, in the order they are asked for,
// so that encoding never holds up the main thread. The owner hands samples over by moving them
// (no copy); an episode is encoded segment by segment as it grows, so it is never held whole in
// memory. Each outcome comes back on the owner thread through written(), once its file is complete
// and renamed into place (or has failed: then nothing stays under the final name).
// Files go where SessionAudioStorage says; "Saved clip: …" and "Error saving clip from buffer: …"
// are logged as it does.
#include "platform/AacClipEncoder.h"
#include "services/SessionAudioStorage.h"
#include <QObject>
#include <QUuid>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class AacFileWriter;
class AppLogger;
class ThreadWakeUp;

class SessionAudioWriter final : public QObject {
    Q_OBJECT
public:
    using Ticket = quint64;
    struct Outcome {
        Ticket ticket = 0;
        QString path;  ///< relative to the documents directory; empty when the write failed
        QString error; ///< why it failed
    };

    explicit SessionAudioWriter(AppLogger& logger, QObject* parent = nullptr);
    /// Finishes what is queued, then ends the worker.
    ~SessionAudioWriter() override;
    Q_DISABLE_COPY_MOVE(SessionAudioWriter)

    /// One clip, named after timestamp (seconds of recording time).
    Ticket writeClip(std::vector<float> samples, double sampleRate, const QUuid& sessionID, double timestamp);
    /// An episode fed by appendToEpisode() and completed by finishEpisode().
    Ticket beginEpisode(double sampleRate, const QUuid& sessionID, double timestamp);
    void appendToEpisode(Ticket episode, std::vector<float> samples);
    void finishEpisode(Ticket episode);
    /// Removes the temporary files of writes that never finished (the process was killed while
    /// writing) from every night's folder, in turn with the writes asked for: none of them is
    /// open then, unless an episode of an earlier night is still open, and then none is removed.
    /// Empty night folders go too, except the folder of the night `starting`.
    void removeStaleTemporaries(const QUuid& starting = {});

    /// Blocks until everything asked so far is written, then hands the outcomes out.
    void waitForIdle();
    /// The same, waiting at most timeout; the outcomes ready by then are handed out. False when
    /// writes were still running.
    bool waitForIdle(std::chrono::milliseconds timeout);
    /// Blocks while more than this many writes wait: a night replayed faster than real time
    /// keeps pace with the writer instead of queueing its audio in memory.
    void waitForBacklog(std::size_t jobs);
    /// Hands out the outcomes that are ready (the worker wakes the owner thread for this).
    void deliverOutcomes();

signals:
    void written(const SessionAudioWriter::Outcome& outcome);

private:
    enum class Kind { clip, begin, append, finish, sweep };
    struct Job {
        Kind kind;
        Ticket ticket;
        double sampleRate = 0;
        QUuid sessionID;
        double timestamp = 0;
        std::vector<float> samples;
    };
    struct Episode;

    Ticket enqueue(Job job);
    void run();
    void perform(Job& job);
    void writeClip(Job& job);
    void beginEpisode(Job& job);
    void appendToEpisode(Job& job);
    void finishEpisode(Job& job);
    void sweep(const QUuid& starting);
    /// Opens the target file of a job; the file name, or empty with *error.
    /// An episode keeps a journal beside its file, so a crash does not take its minutes of audio.
    QString openTarget(AacFileWriter& writer, const Job& job, bool journal, QString* relativePath,
                       QString* error);
    void report(Ticket ticket, const QString& relativePath, const QString& error, std::size_t samples,
                double sampleRate);

    AppLogger& logger_;
    SessionAudioStorage storage_;
    ThreadWakeUp* wakeUp_;
    AacClipEncoder clipEncoder_;    ///< worker
    AacClipEncoder episodeEncoder_; ///< worker: an episode and clips interleave
    std::unique_ptr<Episode> episode_; ///< worker

    std::mutex mutex_;
    std::condition_variable wake_, idle_, room_;
    std::deque<Job> jobs_;
    std::deque<Outcome> outcomes_;
    bool busy_ = false, stopping_ = false;
    Ticket nextTicket_ = 0; ///< owner thread
    std::thread worker_;
};
