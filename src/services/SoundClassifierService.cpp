/*
 * Carries captured samples to the classifier and boils each result down to the one reading the app
 * consults. A buffer enters through analyzeBuffer, waits in the ring until drainRing copies it out
 * in chunks, then goes through runClassifier, condense and takeOver, which stores the reading and
 * signals it. The counters written_ and read_ only grow and are the whole protocol between the two
 * sides of the ring, while analysing_ gates both of them. Buffers are ignored until startAnalysis
 * has succeeded, and stopAnalysis clears the reading again.
 */
#include "services/SoundClassifierService.h"
#include "models/AppLogger.h"
#include "services/DecimalFormat.h"
#include "services/SnoringClassifier.h"
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <cstring>

namespace {
// Sizes the ring: 8 s × 48000 = 384000 samples. The capacity is counted in samples, so a 96 kHz
// capture would fill it in 4 s.
constexpr double kMaxRingRate = 48000;
constexpr int kDrainIntervalMs = 100;
// At 48 kHz one 100 ms drain interval brings about 4800 samples, which leave the ring as a chunk
// of 4096 and one of 704.
constexpr int kChunkFrames = 4096;
// Compared with a strict greater-than, so a confidence of exactly 0.3f is not a detection.
constexpr float kDetectThreshold = 0.3f;
constexpr float kLogThreshold = 0.1f;

QString fromView(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
} // namespace

SoundClassifierService& SoundClassifierService::shared() {
    // Deliberately never destroyed: its worker must outlive every capture of the process.
    static auto* instance = new SoundClassifierService(std::make_unique<SnoringClassifier>());
    return *instance;
}

// The labels that count as snoring, matched whole and case-sensitively in condense.
const QSet<QString>& SoundClassifierService::snoreIdentifiers() {
    static const QSet<QString> ids{"snoring", "snore", "breathing", "wheeze"};
    return ids;
}

SoundClassifierService::SoundClassifierService(std::unique_ptr<SoundClassifier> classifier, Mode mode,
                                               Scheduler& scheduler, AppLogger* logger, QObject* parent)
    : QObject(parent), classifier_(std::move(classifier)), mode_(mode), scheduler_(scheduler),
      logger_(logger) {
    // Ring and chunk get their full size here, before the worker runs, so neither is resized while
    // two threads use them.
    if (mode_ == Mode::Threaded) {
        ring_.assign(std::size_t(kRingSeconds * kMaxRingRate), 0.0f);
        chunk_.assign(kChunkFrames, 0.0f);
        worker_.setObjectName(QStringLiteral("com.dormivox.soundanalysis"));
        workerContext_ = new QObject;
        // As a child of workerContext_, the timer moves to the worker and is deleted along with
        // it.
        drainTimer_ = new QTimer(workerContext_);
        drainTimer_->setInterval(kDrainIntervalMs);
        connect(drainTimer_, &QTimer::timeout, workerContext_, [this] { drainRing(); });
        workerContext_->moveToThread(&worker_);
        connect(&worker_, &QThread::finished, workerContext_, &QObject::deleteLater);
        worker_.start();
    }
    results_.reserve(4);
    setupClassifier();
}

SoundClassifierService::~SoundClassifierService() {
    // Lets a drain in progress end after its current chunk, so that wait() need not sit through
    // the whole backlog.
    analysing_.store(false);
    if (mode_ == Mode::Threaded) {
        worker_.quit();
        worker_.wait();
    }
}

AppLogger& SoundClassifierService::log() const { return logger_ ? *logger_ : AppLogger::shared(); }

void SoundClassifierService::setupClassifier() {
    if (!classifier_) {
        log().error(QStringLiteral("SoundClassifier: Failed to create request: no sound classifier"));
        return;
    }
    isAvailable_ = true;
    QStringList snoreClasses;
    const auto labels = classifier_->knownLabels();
    for (std::string_view label : labels) {
        const QString text = fromView(label);
        // This looser substring match only feeds the log line. A label such as "snoring loudly"
        // would be listed here yet not count in condense.
        if (text.contains("snor") || text.contains("breath") || text.contains("wheez"))
            snoreClasses << QLatin1Char('"') + text + QLatin1Char('"');
    }
    log().info(QStringLiteral("SoundClassifier: Available snore classes: [%1]").arg(snoreClasses.join(", ")));
    log().info(QStringLiteral("SoundClassifier: Total known classifications: %1").arg(labels.size()));
}

void SoundClassifierService::startAnalysis(double sampleRate) {
    if (!isAvailable_) {
        log().warn(QStringLiteral("SoundClassifier: Not available"));
        return;
    }
    bool ok = false;
    // Runs on the worker in threaded mode, so it cannot overlap a drain and the classifier is
    // never reset in the middle of a push. Capturing locals by reference works because the caller
    // blocks until it returns; calling startAnalysis from the worker itself would deadlock.
    auto start = [&] {
        analysing_.store(false);
        ok = classifier_->reset(sampleRate);
        if (!ok)
            return;
        // Skips samples left over from an earlier capture, which would otherwise open the new
        // stream.
        read_.store(written_.load(std::memory_order_acquire), std::memory_order_release);
        analysing_.store(true, std::memory_order_release);
        if (drainTimer_)
            drainTimer_->start();
    };
    if (mode_ == Mode::Threaded)
        QMetaObject::invokeMethod(workerContext_, start, Qt::BlockingQueuedConnection);
    else
        start();
    if (!ok) {
        log().error(QStringLiteral("SoundClassifier: Failed to add request: unsupported sample rate %1")
                        .arg(sampleRate));
        return;
    }
    log().info(QStringLiteral("SoundClassifier: Started analysis with format <1 ch, %1 Hz, Float32>")
                   .arg(sampleRate));
}

void SoundClassifierService::analyzeBuffer(const float* samples, int frameCount, std::int64_t) {
    if (!samples || frameCount <= 0 || !analysing_.load(std::memory_order_acquire))
        return;
    if (mode_ == Mode::Synchronous) {
        runClassifier(samples, frameCount);
        return;
    }
    const std::uint64_t w = written_.load(std::memory_order_relaxed);
    const std::uint64_t r = read_.load(std::memory_order_acquire);
    const std::uint64_t n = std::uint64_t(frameCount), size = ring_.size();
    // A buffer that does not fit is dropped whole. With written 400000, read 20000 and 4096 new
    // frames, 384096 exceeds 384000. Nothing advances, so the next accepted buffer follows
    // straight after the last one stored.
    if (w + n - r > size) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    const std::size_t at = std::size_t(w % size);
    // Splits the copy at the ring's end: at position 383000, 4096 frames go in as 1000 there and
    // 3096 at the start.
    const std::size_t first = std::min<std::size_t>(n, size - at);
    std::memcpy(ring_.data() + at, samples, first * sizeof(float));
    std::memcpy(ring_.data(), samples + first, (n - first) * sizeof(float));
    // The release store comes after both copies, so a worker that sees the new count also sees the
    // samples.
    written_.store(w + n, std::memory_order_release);
}

void SoundClassifierService::drainRing() {
    const std::uint64_t size = ring_.size();
    std::uint64_t r = read_.load(std::memory_order_relaxed);
    const std::uint64_t w = written_.load(std::memory_order_acquire);
    // Starts and stops clear the flag on this same thread, between drains, so only the destructor
    // can end this loop early.
    while (r < w && analysing_.load(std::memory_order_acquire)) {
        const std::size_t n = std::size_t(std::min<std::uint64_t>(w - r, chunk_.size()));
        const std::size_t at = std::size_t(r % size);
        const std::size_t first = std::min<std::size_t>(n, std::size_t(size) - at);
        std::memcpy(chunk_.data(), ring_.data() + at, first * sizeof(float));
        std::memcpy(chunk_.data() + first, ring_.data(), (n - first) * sizeof(float));
        r += n;
        // The space is handed back before the classifier runs, since the chunk is already a copy.
        // A slow push therefore does not hold up the audio thread any longer than needed.
        read_.store(r, std::memory_order_release);
        runClassifier(chunk_.data(), int(n));
    }
}

void SoundClassifierService::runClassifier(const float* samples, int count) {
    results_.clear();
    classifier_->push(samples, count, results_);
    for (const ClassifierResult& result : results_) {
        const Condensed c = condense(result);
        if (mode_ == Mode::Synchronous)
            takeOver(c);
        else
            QMetaObject::invokeMethod(this, [this, c] { takeOver(c); }, Qt::QueuedConnection);
    }
}

// With snoring 0.25, breathing 0.4 and music 0.6, the top is music at 0.6, the snore confidence is
// 0.4, and detection is true although a snore label is not on top.
SoundClassifierService::Condensed SoundClassifierService::condense(const ClassifierResult& result) {
    Condensed c;
    for (int i = 0; i < result.count; ++i) {
        const Classification& item = result.items[std::size_t(i)];
        // NaN and infinity count as 0, so a broken value can neither become the top nor trigger a
        // detection. If no confidence is above 0, the top label stays empty.
        const float confidence = std::isfinite(item.confidence) ? item.confidence : 0.0f;
        if (confidence > c.topConfidence) {
            c.topConfidence = confidence;
            c.topLabel = fromView(item.label);
        }
        if (snoreIdentifiers().contains(fromView(item.label)))
            c.snoreConfidence = std::max(c.snoreConfidence, confidence);
    }
    const bool topIsSnore = snoreIdentifiers().contains(c.topLabel) && c.topConfidence > kDetectThreshold;
    c.detected = c.snoreConfidence > kDetectThreshold || topIsSnore;
    return c;
}

void SoundClassifierService::takeOver(const Condensed& c) {
    reading_.lastSnoreConfidence = c.snoreConfidence;
    reading_.isSnoreDetected = c.detected;
    // The time is when the result is taken over, not when its samples were captured.
    reading_.lastResultTime = scheduler_.now();
    reading_.topLabel = c.topLabel;
    reading_.topConfidence = c.topConfidence;
    if (c.snoreConfidence > kLogThreshold)
        log().info(QStringLiteral("SoundClassifier: snore=%1, top=%2(%3)")
                       .arg(printfText("%.2f", double(c.snoreConfidence)), c.topLabel,
                            printfText("%.2f", double(c.topConfidence))));
    emit readingChanged();
    emit resultTaken(c.snoreConfidence, c.topLabel, c.topConfidence);
}

// In threaded mode this returns before the reading is cleared. Samples still in the ring are not
// classified afterwards; the next start skips them.
void SoundClassifierService::stopAnalysis() {
    if (mode_ == Mode::Synchronous) {
        analysing_.store(false);
        resetReading();
        return;
    }
    // The reset is posted from the worker, after any result it already posted, so no late result
    // of this capture can land on top of the cleared reading.
    QMetaObject::invokeMethod(workerContext_, [this] {
        analysing_.store(false, std::memory_order_release);
        drainTimer_->stop();
        QMetaObject::invokeMethod(this, [this] { resetReading(); }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

// lastResultTime is kept, so it still tells when the last result came in after a stop.
void SoundClassifierService::resetReading() {
    reading_.lastSnoreConfidence = 0;
    reading_.isSnoreDetected = false;
    reading_.topLabel.clear(); // what a stopped capture heard overrules nothing later
    reading_.topConfidence = 0;
    emit readingChanged();
}

SoundClassifierReading SoundClassifierService::reading() const { return reading_; }
