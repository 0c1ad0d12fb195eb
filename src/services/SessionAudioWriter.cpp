/*
 * Takes write requests on the owner thread, encodes them one at a time on a worker and hands the
 * outcomes back as signals on the owner thread. Requests pass through jobs_ to run() and
 * perform(); a finished clip or episode goes through report() into outcomes_, and
 * deliverOutcomes() emits it. The mutex guards the two queues and the busy_ and stopping_ flags,
 * while the encoders and episode_ are used by the worker alone and need no lock. An episode is one
 * begin, some appends and one finish sharing a ticket, and only the finish yields an outcome.
 */
#include "services/SessionAudioWriter.h"
#include "models/AppLogger.h"
#include "platform/AacFileWriter.h"
#include "platform/ThreadWakeUp.h"
#include "services/DecimalFormat.h"
#include <QDir>
#include <QRegularExpression>

// The one episode the worker has open, alive from its begin job to its finish job. It outlives a
// failed file, so the error can still be reported at the finish.
struct SessionAudioWriter::Episode {
    explicit Episode(AacClipEncoder& encoder) : writer(std::make_unique<AacFileWriter>(encoder)) {}
    std::unique_ptr<AacFileWriter> writer; ///< none once the file has failed
    void fail(const QString& why) {
        error = why;
        writer.reset(); // its temporary file goes now, not when the episode ends: the disk may be full
    }
    Ticket ticket = 0;
    QString path, error;
    std::size_t samples = 0;
    double sampleRate = 0;
};

// Members are initialized in the order the class declares them. worker_ is declared last, so run()
// starts only when the mutex, the queues and wakeUp_ exist.
SessionAudioWriter::SessionAudioWriter(AppLogger& logger, QObject* parent)
    : QObject(parent), logger_(logger), storage_(logger),
      wakeUp_(new ThreadWakeUp([this] { deliverOutcomes(); }, this)), worker_([this] { run(); }) {}

SessionAudioWriter::~SessionAudioWriter() {
    {
        // Set under the lock so the worker can't miss it between testing its condition and going
        // to sleep.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // Waits until the queue is drained. Destroying a std::thread that is still joinable would end
    // the process.
    worker_.join();
}

// ---- owner thread ---------------------------------------------------------------------------

SessionAudioWriter::Ticket SessionAudioWriter::writeClip(std::vector<float> samples, double sampleRate,
                                                         const QUuid& sessionID, double timestamp) {
    // Counting up first makes 1 the lowest ticket, which leaves 0 for the sweep job.
    return enqueue({Kind::clip, ++nextTicket_, sampleRate, sessionID, timestamp, std::move(samples)});
}

SessionAudioWriter::Ticket SessionAudioWriter::beginEpisode(double sampleRate, const QUuid& sessionID,
                                                            double timestamp) {
    return enqueue({Kind::begin, ++nextTicket_, sampleRate, sessionID, timestamp, {}});
}

void SessionAudioWriter::appendToEpisode(Ticket episode, std::vector<float> samples) {
    // Carries the episode's own ticket and a rate of 0, because the worker uses the rate given at
    // the begin.
    enqueue({Kind::append, episode, 0, {}, 0, std::move(samples)});
}

void SessionAudioWriter::finishEpisode(Ticket episode) { enqueue({Kind::finish, episode, 0, {}, 0, {}}); }

void SessionAudioWriter::removeStaleTemporaries(const QUuid& starting) {
    enqueue({Kind::sweep, 0, 0, starting, 0, {}});
}

SessionAudioWriter::Ticket SessionAudioWriter::enqueue(Job job) {
    // Kept aside because the worker may already have taken the job by the time this returns.
    const Ticket ticket = job.ticket;
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
    return ticket;
}

void SessionAudioWriter::waitForIdle() {
    {
        std::unique_lock lock(mutex_);
        // An empty queue is not enough: the last job leaves jobs_ before it is written, and busy_
        // covers that stretch.
        idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
    }
    // Called after the lock is released, since deliverOutcomes() takes the same non-recursive
    // mutex.
    deliverOutcomes();
}

bool SessionAudioWriter::waitForIdle(std::chrono::milliseconds timeout) {
    bool idle = false;
    {
        std::unique_lock lock(mutex_);
        // wait_for() returns the condition's value at the end, so work that finishes right at the
        // deadline still counts as idle.
        idle = idle_.wait_for(lock, timeout, [this] { return jobs_.empty() && !busy_; });
    }
    deliverOutcomes();
    return idle;
}

void SessionAudioWriter::waitForBacklog(std::size_t jobs) {
    std::unique_lock lock(mutex_);
    // The job being written is not counted: with a limit of 2, two may wait while a third is
    // written.
    room_.wait(lock, [&] { return jobs_.size() <= jobs; });
}

void SessionAudioWriter::deliverOutcomes() {
    std::deque<Outcome> ready;
    {
        std::lock_guard lock(mutex_);
        // Swapped out so the signals are emitted without the lock. A slot can then ask for more
        // writes without deadlock, and outcomes arriving meanwhile wait for the next call.
        ready.swap(outcomes_);
    }
    for (const Outcome& outcome : ready)
        emit written(outcome);
}

// ---- worker ---------------------------------------------------------------------------------

void SessionAudioWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Stopping ends the loop only once the queue is empty, so jobs queued before destruction
        // are still carried out.
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty())
            return; // stopping, and everything asked for is written
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        // Set under the same lock as the pop, so a waiter never sees an empty queue with the job
        // still to be written.
        busy_ = true;
        lock.unlock();
        perform(job);
        job.samples = {}; // freed here, not on the owner thread
        lock.lock();
        busy_ = false;
        // The queue grew shorter at the pop, but waitForBacklog() is woken only here, once the
        // write is over.
        room_.notify_all();
        if (jobs_.empty())
            idle_.notify_all();
    }
}

void SessionAudioWriter::perform(Job& job) {
    switch (job.kind) {
    case Kind::clip: return writeClip(job);
    case Kind::begin: return beginEpisode(job);
    case Kind::append: return appendToEpisode(job);
    case Kind::finish: return finishEpisode(job);
    case Kind::sweep: return sweep(job.sessionID);
    }
}

QString SessionAudioWriter::openTarget(AacFileWriter& writer, const Job& job, bool journal,
                                       QString* relativePath, QString* error) {
    const std::optional<QString> root = storage_.sessionAudioDirectory();
    const std::optional<QString> fileName = SessionAudioStorage::clipFileName(job.timestamp);
    if (!root)
        *error = QStringLiteral("no documents directory");
    else if (!fileName)
        *error = QStringLiteral("the clip's timestamp is not a finite number");
    // Tests what the caller passed in as well, so *error must be empty on entry.
    if (!error->isEmpty())
        return {};
    const QString night = SessionAudioStorage::folderName(job.sessionID);
    const QDir folder(QDir(*root).filePath(night));
    QDir().mkpath(folder.path()); // a failure shows up as a failed open below
    *error = writer.open(folder.filePath(*fileName), job.sampleRate,
                         journal ? folder.filePath(AdtsJournal::nameFor(*fileName)) : QString());
    *relativePath = SessionAudioStorage::relativeClipPath(night, *fileName);
    return error->isEmpty() ? *fileName : QString();
}

void SessionAudioWriter::writeClip(Job& job) {
    AacFileWriter writer(clipEncoder_);
    QString path, error;
    if (!openTarget(writer, job, false, &path, &error).isEmpty()) {
        error = writer.append(job.samples.data(), job.samples.size());
        if (error.isEmpty())
            error = writer.finish();
    }
    // Reached on success and failure alike, so each clip ticket gets exactly one outcome.
    report(job.ticket, path, error, job.samples.size(), job.sampleRate);
}

void SessionAudioWriter::beginEpisode(Job& job) {
    // An episode still open is discarded here without an outcome, and its later jobs no longer
    // match the ticket. Finish one before beginning the next.
    episode_ = std::make_unique<Episode>(episodeEncoder_);
    episode_->ticket = job.ticket;
    episode_->sampleRate = job.sampleRate;
    QString error;
    openTarget(*episode_->writer, job, true, &episode_->path, &error);
    if (!error.isEmpty())
        episode_->fail(error);
}

// After a failure the rest of the episode is only counted.
void SessionAudioWriter::appendToEpisode(Job& job) {
    // Pieces for an episode that is not the open one are ignored.
    if (!episode_ || episode_->ticket != job.ticket)
        return;
    episode_->samples += job.samples.size();
    if (episode_->writer)
        if (QString error = episode_->writer->append(job.samples.data(), job.samples.size()); !error.isEmpty())
            episode_->fail(error);
}

void SessionAudioWriter::finishEpisode(Job& job) {
    if (!episode_ || episode_->ticket != job.ticket)
        return;
    if (episode_->writer)
        if (QString error = episode_->writer->finish(); !error.isEmpty())
            episode_->fail(error);
    report(job.ticket, episode_->path, episode_->error, episode_->samples, episode_->sampleRate);
    // Only after report(), which reads the episode's fields.
    episode_.reset();
}

// The file muxer's temporary names: the clip's own name and six random letters or digits. A
// night's folder is made when its night starts, so a night that kept no audio left an empty
// one, which the audio browser listed as "0 files"; empty folders go here too, but the starting
// night's, which its start has just made.
void SessionAudioWriter::sweep(const QUuid& starting) {
    const std::optional<QString> root = storage_.sessionAudioDirectory();
    // An open episode's temporary file would match the pattern below, so nothing is swept while
    // one exists.
    if (!root || episode_)
        return;
    // Journals end in .journal.aac and don't match, so they stay for recoverEpisodeJournals() and
    // keep their folder from being empty.
    static const QRegularExpression temporary(QStringLiteral("^clip_-?[0-9]+\\.m4a\\.[A-Za-z0-9]{6}$"));
    int removed = 0;
    for (const QFileInfo& night : QDir(*root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const QFileInfo& file : QDir(night.filePath()).entryInfoList(QDir::Files | QDir::Hidden))
            if (temporary.match(file.fileName()).hasMatch() && QFile::remove(file.filePath()))
                ++removed;
        // With a null ID no folder is spared.
        if (starting.isNull() || night.fileName() != SessionAudioStorage::folderName(starting))
            QDir(*root).rmdir(night.fileName()); // only an empty one goes
    }
    if (removed > 0)
        logger_.info(QStringLiteral("Removed unfinished clip files: %1").arg(removed));
}

void SessionAudioWriter::report(Ticket ticket, const QString& relativePath, const QString& error,
                                std::size_t samples, double sampleRate) {
    if (error.isEmpty())
        logger_.info(QStringLiteral("Saved clip: %1, samples=%2, duration=%3s")
                         .arg(relativePath.section(QLatin1Char('/'), -1))
                         .arg(samples)
                         .arg(printfText("%.1f", double(samples) / sampleRate)));
    else
        logger_.error(QStringLiteral("Error saving clip from buffer: ") + error);
    {
        std::lock_guard lock(mutex_);
        // The path is cleared on failure, even though openTarget() may have filled it in. The
        // outcome is queued before notify(), so the owner finds it when woken.
        outcomes_.push_back({ticket, error.isEmpty() ? relativePath : QString(), error});
    }
    wakeUp_->notify();
}
