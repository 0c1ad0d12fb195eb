/*
 * Cuts incoming audio into fixed-length segments and level values and carries them from the
 * delivery thread to the owner thread. Each buffer passes through consumeBuffer() and
 * processChunk() into two ring queues, one for meters and one for segments; drainPending() empties
 * both on the owner thread and calls the segment callback. Each queue has one writer and one
 * reader, and a release store matched by an acquire load hands over every entry. The queues may be
 * reset only while no input runs, so a start stops the old input, resets them and then starts the
 * new one. Elapsed time comes from the scheduler's clock, not from the samples.
 */
#include "services/AudioRecordingService.h"
#include "dsp/Levels.h"
#include "models/AppLogger.h"
#include "platform/AudioInputMicrophone.h"
#include "platform/Scheduler.h"
#include "services/DecimalFormat.h"
#include "services/SoundClassifierReading.h"
#include "platform/ThreadWakeUp.h"
#include <QDir>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Shortest round-trip decimal with at least one fractional digit: 48000.0, 22050.5.
QString rateText(double rate) {
    QString text = QString::number(rate, 'g', QLocale::FloatingPointShortest);
    // A text with an exponent is left alone, since ".0" after the exponent would not be a number.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

AudioRecordingService::AudioRecordingService(InputFactory inputFactory, AudioBufferSink* sink,
                                             Scheduler& scheduler, AppLogger& logger, QObject* parent)
    : QObject(parent), inputFactory_(std::move(inputFactory)), sink_(sink), scheduler_(scheduler),
      logger_(logger), storage_(logger), writer_(logger), wakeUp_(new ThreadWakeUp([this] { drainPending(); }, this)) {}

AudioRecordingService::~AudioRecordingService() {
    // The input must stop while the slots still exist: members are destroyed in reverse order, so
    // slots_ would go before input_.
    stopTimer();
    if (input_)
        input_->stop();
}

AudioRecordingService& AudioRecordingService::shared() {
    static auto* instance = new AudioRecordingService(
        [] { return std::make_unique<MicrophoneAudioInput>(); }, nullptr, Scheduler::system(), AppLogger::shared());
    return *instance;
}

// ---- start, pause, resume, stop (owner thread) --------------------------------------------------

std::optional<QString> AudioRecordingService::startRecording(const QUuid& sessionID, RecordingMode mode,
                                                             SegmentCallback onSegment) {
    onSegmentAnalyzed_ = std::move(onSegment);
    const std::optional<QString> root = sessionAudioDirectory();
    if (!root)
        return std::nullopt;
    const QString folder = QDir(*root).filePath(SessionAudioStorage::folderName(sessionID));
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot create the folder %1").arg(folder);
    writer_.removeStaleTemporaries(sessionID);
    if (input_) // a second start without a stop: only one input may deliver
        input_->stop();
    // Safe point to free the input kept by the last stop, as that stop's caller has long returned
    // from its pump().
    retiredInput_.reset();
    // An empty factory gives a null input, reported below as a missing device.
    std::unique_ptr<AudioInput> input = inputFactory_ ? inputFactory_() : nullptr;
    QString error;
    if (!input || !input->prepare(&error))
        return error.isEmpty() ? QStringLiteral("no audio input device") : error;
    // Written as a negation so that NaN is refused along with zero and negative rates.
    if (!(input->sampleRate() > 0))
        return QStringLiteral("the audio input reports no sample rate");
    if (input->sampleRate() < kMinimumSampleRate)
        return QStringLiteral("the audio input's sample rate of %1 Hz is too low (at least %2 Hz)")
            .arg(input->sampleRate())
            .arg(kMinimumSampleRate);
    actualSampleRate_ = input->sampleRate();
    emit sampleRateChanged();
    logger_.info(QStringLiteral("Recording started. sampleRate=%1, mode=%2, sessionID=%3")
                     .arg(rateText(actualSampleRate_), rawValue(mode), SessionAudioStorage::folderName(sessionID)));
    // Must precede input_->start(): from then on the delivery thread may be writing to the slots
    // and queues.
    resetAnalysis(actualSampleRate_);
    if (sink_)
        sink_->startAnalysis(actualSampleRate_);
    // Connected before the start, so that a failure or an end reported during start() is passed on
    // too.
    connect(input.get(), &AudioInput::finished, this, &AudioRecordingService::inputFinished);
    connect(input.get(), &AudioInput::failed, this, &AudioRecordingService::inputFailed);
    input_ = std::move(input);
    if (!input_->start(this, &error))
        return error.isEmpty() ? QStringLiteral("the audio input did not start") : error;
    setRecording(true, false);
    // Taken after the device has started, so the time spent opening it does not count as
    // recording.
    startMs_ = scheduler_.nowMs();
    pauseStartMs_.reset();
    pauseAccumulatorMs_ = 0;
    startTimer();
    return std::nullopt;
}

void AudioRecordingService::pauseRecording() {
    if (!isRecording_ || isPaused_)
        return;
    if (input_)
        input_->pause();
    setRecording(true, true);
    // resumeRecording() turns this moment into a pause length. The timer stops as well, so the
    // elapsed time stays at its last tick.
    pauseStartMs_ = scheduler_.nowMs();
    stopTimer();
    logger_.info(QStringLiteral("Recording paused at elapsed=%1s").arg(printfText("%.0f", elapsedTime_)));
}

void AudioRecordingService::resumeRecording() {
    if (!isRecording_ || !isPaused_)
        return;
    if (input_)
        input_->resume(nullptr); // a failed restart is ignored: the night goes on without sound
    setRecording(true, false);
    // Example: started at 0 ms, paused at 60,000 and resumed at 90,000, the accumulator holds
    // 30,000, and a tick at 100,000 shows 70 s.
    if (pauseStartMs_)
        pauseAccumulatorMs_ += scheduler_.nowMs() - *pauseStartMs_;
    pauseStartMs_.reset();
    startTimer();
    logger_.info(QStringLiteral("Recording resumed at elapsed=%1s").arg(printfText("%.0f", elapsedTime_)));
}

std::optional<QString> AudioRecordingService::stopRecording() {
    stopTimer();
    if (input_) {
        // Stopped before the drain, so that nothing is queued after it. A segment that is only
        // partly filled is not delivered.
        input_->stop();
        drainPending(); // segments finished before the stop still reach the callback
        // Kept until the next start: stop may be called from inside the input's own pump().
        input_->disconnect(this);
        retiredInput_ = std::move(input_);
    }
    if (sink_)
        sink_->stopAnalysis();
    setRecording(false, false);
    // The meter falls back to silence, while the elapsed time and sample rate keep their last
    // values.
    currentLevel_ = 0;
    currentDB_ = kSilentDB;
    waveform_.clear();
    emit levelChanged();
    emit waveformSamplesChanged();
    logger_.info(QStringLiteral("Recording stopped. File: none"));
    return std::nullopt;
}

void AudioRecordingService::setRecording(bool recording, bool paused) {
    // Each flag signals only when it changes; pausing and resuming thus emit isPausedChanged()
    // alone.
    if (isRecording_ != recording) {
        isRecording_ = recording;
        emit isRecordingChanged();
    }
    if (isPaused_ != paused) {
        isPaused_ = paused;
        emit isPausedChanged();
    }
}

// ---- elapsed time ---------------------------------------------------------------------------

void AudioRecordingService::startTimer() {
    // Ensures that one timer at most is running, whatever came before.
    stopTimer();
    timerId_ = scheduler_.schedule(kTimerPeriod, [this] { tick(); }, true);
}

void AudioRecordingService::stopTimer() {
    if (timerId_ != 0)
        scheduler_.cancel(timerId_);
    timerId_ = 0;
}

void AudioRecordingService::tick() {
    if (!startMs_)
        return;
    const qint64 now = scheduler_.nowMs();
    // Covers a tick that arrives during a pause: the pause so far is subtracted, so the elapsed
    // time stands still.
    const qint64 currentPause = isPaused_ ? now - pauseStartMs_.value_or(now) : 0;
    setElapsed(double(now - *startMs_ - (pauseAccumulatorMs_ + currentPause)) / 1000.0);
}

void AudioRecordingService::setElapsed(double seconds) {
    if (elapsedTime_ == seconds)
        return;
    elapsedTime_ = seconds;
    emit elapsedTimeChanged();
}

// ---- buffer processing (delivery thread) ----------------------------------------------------

void AudioRecordingService::resetAnalysis(double sampleRate) {
    // 22,050 Hz gives 110,250 samples and 48,000 Hz gives 240,000. The minimum of 1 keeps
    // processChunk() from looping forever on a zero-length segment.
    segmentLength_ = std::max<std::size_t>(1, std::size_t(std::floor(sampleRate * kSegmentSeconds)));
    // A night at the same rate reuses the buffers; old samples may stay in them because count says
    // how many are valid.
    const bool reallocate = slotLength_ != segmentLength_;
    slotLength_ = segmentLength_;
    for (SegmentSlot& slot : slots_) {
        if (reallocate)
            slot.samples = std::make_unique_for_overwrite<float[]>(segmentLength_);
        slot.count = 0;
        slot.filled.store(false);
    }
    // Reader and writer must restart on the same slot, or the reader would wait at a slot the
    // writer has not reached.
    writeSlot_ = readSlot_ = 0;
    meterHead_.store(0);
    meterTail_.store(0);
}

void AudioRecordingService::consumeBuffer(const float* samples, int frameCount, std::int64_t sampleTime) {
    if (!samples || frameCount <= 0)
        return;
    // A buffer of 40,000 frames is handled as 16,384 + 16,384 + 7,232 and yields three meter
    // values.
    for (int pos = 0; pos < frameCount; pos += kMaxChunk)
        processChunk(samples + pos, std::min(kMaxChunk, frameCount - pos));
    // The sink gets the buffer whole, as sampleTime belongs to its first frame.
    if (sink_)
        sink_->analyzeBuffer(samples, frameCount, sampleTime);
    // On the owner thread the results are published right here; from any other thread the owner is
    // woken, because the callback and the signals belong there.
    if (QThread::currentThread() == thread())
        drainPending();
    else
        notifyOwner();
}

// Publishes nothing itself: the caller has to run drainPending(), or the queues fill up and new
// values are dropped.
void AudioRecordingService::processBuffer(const float* samples, int frameCount) {
    if (samples && frameCount > 0)
        for (int pos = 0; pos < frameCount; pos += kMaxChunk)
            processChunk(samples + pos, std::min(kMaxChunk, frameCount - pos));
}

// The samples are cut at every segment boundary they cross, so a slot never holds more than one
// segment: below 819.2 Hz a segment is shorter than a buffer, and one buffer then completes
// several segments instead of leaving a backlog that grows with every buffer.
void AudioRecordingService::processChunk(const float* samples, int frameCount) {
    // Measured over the whole chunk before it is cut, so every segment completed by this chunk
    // carries the same level.
    const float rms = dsp::rms(samples, std::size_t(frameCount));
    const float db = dsp::dbfsFromRms(rms);
    // An RMS of 0.1 shows as 0.5; from 0.2 upwards the meter is at full scale.
    pushMeter(std::clamp(rms * kMeterGain, 0.0f, 1.0f), db);

    const std::size_t total = std::size_t(frameCount);
    for (std::size_t pos = 0; pos < total;) {
        // Looked up again on every pass, since completeSegment() may have moved to the next slot.
        SegmentSlot& slot = slots_[std::size_t(writeSlot_)];
        // At 22,050 Hz with 4,096-frame buffers, 26 buffers fill 106,496 samples; the 27th gives
        // 3,754 to finish the segment and its other 342 open the next.
        const std::size_t take = std::min(total - pos, segmentLength_ - slot.count);
        std::memcpy(slot.samples.get() + slot.count, samples + pos, take * sizeof(float));
        slot.count += take;
        pos += take;
        if (slot.count == segmentLength_)
            completeSegment(slot, db);
    }
}

void AudioRecordingService::completeSegment(SegmentSlot& slot, float db) {
    // Checks the next slot before giving up the current one, so the writer keeps a slot to fill.
    // Of 13 slots, up to 12 can wait, which is 60 s of audio.
    const int next = (writeSlot_ + 1) % kSegmentSlots;
    if (slots_[std::size_t(next)].filled.load(std::memory_order_acquire)) {
        // The owner thread is kSegmentSlots segments behind: drop this segment rather than wait.
        droppedSegments_.fetch_add(1, std::memory_order_relaxed);
        // The newest segment is the one lost: its slot is filled again from the start, and those
        // already queued stay intact.
        slot.count = 0;
        return;
    }
    slot.db = db;
    // Must be the last write to the slot. The release store makes samples, count and db visible to
    // the reader that sees filled set.
    slot.filled.store(true, std::memory_order_release);
    writeSlot_ = next;
}

void AudioRecordingService::pushMeter(float level, float db) {
    const std::uint32_t head = meterHead_.load(std::memory_order_relaxed);
    // Head and tail count up without being reduced; unsigned subtraction stays right when they
    // wrap, and 1,024 divides 2^32, so the slot index stays continuous too.
    if (head - meterTail_.load(std::memory_order_acquire) >= kMeterSlots)
        return; // owner thread far behind: the screen misses a meter value, nothing else
    meters_[head % kMeterSlots] = {level, db};
    // Moved on only after the entry is written, so the reader cannot see a half-written value.
    meterHead_.store(head + 1, std::memory_order_release);
}

// Room for every segment the next buffer may complete (more than one below 819.2 Hz).
bool AudioRecordingService::readyForBuffer() const {
    // At 500 Hz a segment is 2,500 samples, so 4096 / 2500 + 1 = 2 free slots are needed; at
    // 22,050 Hz one is enough. The cap is the number of slots besides the one being filled.
    const std::size_t completes =
        std::min<std::size_t>(AudioInput::kBufferFrames / segmentLength_ + 1, kSegmentSlots - 1);
    for (std::size_t k = 1; k <= completes; ++k)
        if (slots_[(std::size_t(writeSlot_) + k) % kSegmentSlots].filled.load(std::memory_order_acquire))
            return false;
    const std::uint32_t queued = meterHead_.load(std::memory_order_relaxed) - meterTail_.load(std::memory_order_acquire);
    // Keeps a margin of eight entries: with 1,016 values queued the answer is already no.
    return queued + 8 < kMeterSlots;
}

void AudioRecordingService::notifyOwner() { wakeUp_->notify(); }

// ---- publishing (owner thread) ----------------------------------------------------------------

void AudioRecordingService::drainPending() {
    publishMeters();
    publishSegments();
    writer_.deliverOutcomes(); // a night pumped by hand runs no event loop of its own
    // Both counters run for the life of the service, so the difference is what is new: totals of 3
    // and then 5 are logged as 3 and 2. Logging here keeps that work off the delivery thread.
    const std::int64_t drops = droppedSegments_.load();
    if (drops != reportedDrops_) {
        logger_.warn(QStringLiteral("Audio segments dropped: %1").arg(drops - reportedDrops_));
        reportedDrops_ = drops;
    }
}

void AudioRecordingService::publishMeters() {
    // Read once, so the loop has a fixed end even while the delivery thread keeps adding; later
    // values wait for the next drain.
    const std::uint32_t head = meterHead_.load(std::memory_order_acquire);
    std::uint32_t tail = meterTail_.load(std::memory_order_relaxed);
    if (tail == head)
        return;
    for (; tail != head; ++tail) {
        const Meter& meter = meters_[tail % kMeterSlots];
        currentLevel_ = meter.level;
        currentDB_ = meter.db;
        waveform_.append(meter.level);
    }
    // Frees the entries for the writer, and so must follow the loop that reads them.
    meterTail_.store(tail, std::memory_order_release);
    // Drops the oldest values from the front, after the whole batch is in, and each signal is then
    // emitted once per batch.
    if (waveform_.size() > kMaxWaveformSamples)
        waveform_.remove(0, waveform_.size() - kMaxWaveformSamples);
    emit levelChanged();
    emit waveformSamplesChanged();
}

void AudioRecordingService::publishSegments() {
    for (;;) {
        // Slots are read in the order they were filled, so segments reach the callback in
        // recording order.
        SegmentSlot& slot = slots_[std::size_t(readSlot_)];
        if (!slot.filled.load(std::memory_order_acquire))
            return;
        // A copy of exactly the segment: the slot keeps its buffer, so no segment costs a fresh
        // zero-filled allocation.
        std::vector<float> segment(slot.samples.get(), slot.samples.get() + slot.count);
        const float db = slot.db;
        slot.count = 0;
        // Hands the slot back to the delivery thread, which may write to it at once; the samples,
        // db and the reset of count must all be done by now.
        slot.filled.store(false, std::memory_order_release);
        // Advanced before the callback runs, because the callback may call stopRecording(), whose
        // own drain then continues with the next segment instead of repeating this one.
        readSlot_ = (readSlot_ + 1) % kSegmentSlots;
        // Without a callback the segment is discarded, but its slot has been freed all the same.
        if (onSegmentAnalyzed_)
            onSegmentAnalyzed_(db, std::move(segment), actualSampleRate_);
    }
}
