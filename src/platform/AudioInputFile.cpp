/*
 * Feeds a file's audio to one consumer as mono blocks of up to 4096 frames. In the threaded modes
 * one delivery thread both decodes and delivers; in manual mode a reader thread fills a ring of
 * blocks and the owner empties it through pump(). mutex_ guards the run, pause and stop flags,
 * aheadMutex_ the ring's indexes and flags. In each mode the end of the file is handled on the
 * owner's thread by endOfFile(). start() refuses to run until prepare() has opened the file.
 */
#include "platform/AudioInputFile.h"
#include <chrono>

FileAudioInput::FileAudioInput(QString path, Mode mode, QObject* parent)
    : AudioInput(parent), path_(std::move(path)), mode_(mode) {}

FileAudioInput::~FileAudioInput() { stop(); }

bool FileAudioInput::prepare(QString* error) {
    if (!reader_.open(path_, error))
        return false;
    rate_ = reader_.sampleRate();
    // Used by the threaded modes; manual mode decodes straight into the ring's slots.
    buffer_.assign(kBufferFrames, 0.0f);
    return true;
}

bool FileAudioInput::start(AudioInputConsumer* consumer, QString* error) {
    if (!reader_.isOpen() || !consumer) {
        if (error)
            *error = QStringLiteral("the audio file is not open");
        return false;
    }
    // Joins the threads of an earlier run first: assigning to a std::thread that is still joinable
    // would end the program. It also clears consumer_, so it must come before the next line.
    stop();
    consumer_ = consumer;
    {
        std::lock_guard lock(mutex_);
        running_ = true;
        paused_ = false;
        stopRequested_ = false;
    }
    if (mode_ != Mode::manual)
        thread_ = std::thread([this] { threadMain(); });
    else
        startReadAhead();
    return true;
}

void FileAudioInput::pause() {
    std::lock_guard lock(mutex_);
    // Needs no notify: a delivery thread in a timed wait checks paused_ again when the wait runs
    // out, before it delivers anything.
    paused_ = true;
}

bool FileAudioInput::resume(QString*) {
    {
        std::lock_guard lock(mutex_);
        paused_ = false;
    }
    wake_.notify_all();
    return true;
}

void FileAudioInput::stop() {
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
        running_ = false;
    }
    wake_.notify_all();
    joinThread();
    stopReadAhead();
    // Cleared after the join, as the delivery thread uses the pointer without checking it.
    consumer_ = nullptr;
}

void FileAudioInput::startReadAhead() {
    ahead_.resize(kReadAhead);
    for (Decoded& d : ahead_)
        d.samples.resize(kBufferFrames);
    // Written without aheadMutex_, which is sound because the reader thread does not exist yet.
    aheadHead_ = aheadCount_ = 0;
    readerDone_ = readerStop_ = false;
    readerThread_ = std::thread([this] { readAheadMain(); });
}

void FileAudioInput::stopReadAhead() {
    {
        std::lock_guard lock(aheadMutex_);
        readerStop_ = true;
    }
    aheadSpace_.notify_all();
    aheadReady_.notify_all();
    if (readerThread_.joinable())
        readerThread_.join();
}

void FileAudioInput::readAheadMain() {
    std::unique_lock lock(aheadMutex_);
    for (;;) {
        if (aheadCount_ == ahead_.size() && !readerStop_) {
            // Full: sleep until the owner has taken half, so the two threads rarely wake each other.
            readerWaiting_ = true;
            aheadSpace_.wait(lock, [this] { return readerStop_ || aheadCount_ <= ahead_.size() / 2; });
            readerWaiting_ = false;
        }
        if (readerStop_)
            return;
        // The slot past the filled ones is the reader's alone until it is counted in.
        Decoded& slot = ahead_[(aheadHead_ + aheadCount_) % ahead_.size()];
        // Decodes unlocked so the owner can take blocks meanwhile. That does not move this slot,
        // since the head rises as the count falls: head 250 with count 10 gives slot 4, and so
        // does 251 with 9.
        lock.unlock();
        slot.count = reader_.read(slot.samples.data(), slot.samples.size());
        if (slot.count > 0 && readAheadTap_)
            readAheadTap_(slot.samples.data(), slot.count);
        lock.lock();
        if (slot.count == 0)
            readerDone_ = true;
        else
            ++aheadCount_;
        // readerDone_ must wake the owner as well, or a file shorter than 64 blocks would leave it
        // waiting for a quarter of the ring.
        if (ownerWaiting_ && (aheadCount_ >= ahead_.size() / 4 || readerDone_))
            aheadReady_.notify_all();
        if (readerDone_)
            return;
    }
}

void FileAudioInput::joinThread() {
    if (thread_.joinable())
        thread_.join();
}

bool FileAudioInput::pump() {
    if (mode_ != Mode::manual || ended_)
        return false;
    {
        std::lock_guard lock(mutex_);
        if (!running_ || paused_ || !consumer_)
            return false;
    }
    // mutex_ is free again here, so a consumer may call pause() from inside consumeBuffer in
    // manual mode; the next pump() then returns false.
    if (deliverNext())
        return true;
    endOfFile();
    return false;
}

std::int64_t FileAudioInput::runToEnd() {
    std::int64_t count = 0;
    while (pump())
        ++count;
    return count;
}

// Hands the next buffer over; false at the end of the file.
bool FileAudioInput::deliverNext() {
    if (mode_ == Mode::manual) {
        std::unique_lock lock(aheadMutex_);
        if (aheadCount_ == 0 && !readerDone_ && !readerStop_) {
            // Empty: sleep until a quarter is filled, so the two threads rarely wake each other.
            ownerWaiting_ = true;
            aheadReady_.wait(lock, [this] {
                return aheadCount_ >= ahead_.size() / 4 || readerDone_ || readerStop_;
            });
            ownerWaiting_ = false;
        }
        // Blocks left in the ring are still handed out after readerDone_; the file ends once the
        // ring is empty.
        if (aheadCount_ == 0)
            return false;
        const Decoded& slot = ahead_[aheadHead_];
        // The slot stays counted until the consumer returns, so the reader cannot overwrite it
        // while the lock is open.
        lock.unlock();
        consumer_->consumeBuffer(slot.samples.data(), int(slot.count), sampleTime_.load());
        sampleTime_ += std::int64_t(slot.count);
        lock.lock();
        aheadHead_ = (aheadHead_ + 1) % ahead_.size();
        --aheadCount_;
        if (readerWaiting_ && aheadCount_ <= ahead_.size() / 2)
            aheadSpace_.notify_all();
        return true;
    }
    const std::size_t n = reader_.read(buffer_.data(), buffer_.size());
    if (n == 0)
        return false;
    consumer_->consumeBuffer(buffer_.data(), int(n), sampleTime_.load());
    sampleTime_ += std::int64_t(n);
    return true;
}

void FileAudioInput::endOfFile() {
    if (ended_)
        return;
    ended_ = true;
    stopReadAhead(); // the reader is done with the file before its error is read
    damagedPackets_ = reader_.damagedPackets();
    readError_ = reader_.error();
    if (!readError_.isEmpty())
        emit failed(readError_);
    emit finished();
}

void FileAudioInput::threadMain() {
    using Clock = std::chrono::steady_clock;
    auto origin = Clock::now();
    std::int64_t originFrames = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        if (paused_) {
            wake_.wait(lock, [this] { return !paused_ || stopRequested_; });
            // Pacing starts afresh after a pause; otherwise the paused time would count as
            // lateness and blocks would rush out to catch up.
            origin = Clock::now();
            originFrames = sampleTime_.load();
        }
        if (stopRequested_)
            return;
        if (mode_ == Mode::realTime) {
            // Due times come from all frames since origin, so small delays do not add up. At
            // 48,000 Hz the first block is due at once and the second 4096 / 48,000 s, about 85
            // ms, later.
            const auto due = origin + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                          double(sampleTime_.load() - originFrames) / rate_));
            if (wake_.wait_until(lock, due, [this] { return stopRequested_ || paused_; }))
                continue;
        } else if (!consumer_->readyForBuffer()) {
            // Nothing signals wake_ when the consumer has room again, so this polls. The wait also
            // releases mutex_, which lets pause() and stop() in.
            wake_.wait_for(lock, std::chrono::milliseconds(1), [this] { return stopRequested_ || paused_; });
            continue;
        }
        if (!deliverNext())
            break;
    }
    lock.unlock();
    QMetaObject::invokeMethod(this, [this] { endOfFile(); }, Qt::QueuedConnection);
}
