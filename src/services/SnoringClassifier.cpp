/*
 * Turns a stream of samples into labelled results, window by window, with the snoring confidence
 * smoothed over recent windows. Samples go from push through feed into a buffer; each finished
 * frame gets only a level bound, and its full features wait until a window needs them.
 * completeWindow then answers with silence, the room's steady sound, a reused earlier result or a
 * network run. A successful reset must come before push, which otherwise does nothing. Frames,
 * windows and the buffer are all placed by sample positions counted from that reset.
 */
#include "services/SnoringClassifier.h"
#include <algorithm>
#include <cmath>

using namespace audiofeatures;

namespace {
constexpr std::string_view kSnoring = "snoring";
constexpr std::string_view kBreathing = "breathing";
constexpr std::string_view kSilence = "silence";
constexpr std::string_view kNoise = "noise";
// The network's outputs, in the order the training script writes them.
constexpr std::array<std::string_view, SnoringClassifier::kOutputCount> kOutputLabels{
    kSnoring, kBreathing, "speech", "cough", "laughter", "music", kNoise};
// Must match the place of breathing in the table above. Snoring has to stay first, since the code
// reads it as output 0.
constexpr std::size_t kBreathingOutput = 1;

// Anything not finite becomes 0, infinity included; std::clamp alone would let a NaN through.
float clamp01(double v) { return float(std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 1.0)); }

// Equal confidences keep the order in which they were added, so snoring, added first, wins a tie
// for the top label.
void sortByConfidence(ClassifierResult& r) {
    std::stable_sort(r.items.begin(), r.items.begin() + r.count,
                     [](const Classification& a, const Classification& b) { return a.confidence > b.confidence; });
}
} // namespace

SnoringClassifier::SnoringClassifier() = default;
SnoringClassifier::~SnoringClassifier() = default;

std::vector<std::string_view> SnoringClassifier::knownLabels() const {
    std::vector<std::string_view> labels(kOutputLabels.begin(), kOutputLabels.end());
    // Silence comes from the level tests, not from the network, so it is missing from the output
    // table.
    labels.push_back(kSilence);
    return labels;
}

bool SnoringClassifier::reset(double sampleRate) {
    // A refused rate changes nothing: a stream already running can go on.
    if (!std::isfinite(sampleRate) || sampleRate < 1000 || sampleRate > 384000)
        return false;
    // The same rate again keeps the analysers and buffers; only the stream's state below is
    // cleared.
    if (!analyzer_ || analyzer_->sampleRate() != sampleRate) {
        analyzer_ = std::make_unique<FrameAnalyzer>(sampleRate);
        flutter_ = std::make_unique<FlutterEnvelope>(sampleRate);
        windowSamples_ = std::llround(kWindowSeconds * sampleRate);
        hopSamples_ = std::llround(kHopSeconds * sampleRate);
        const auto capacity = std::size_t(windowSamples_ / analyzer_->hop() + 2);
        // Room for a few windows, so the kept tail is moved to the front only now and then.
        samples_.assign(std::size_t(4 * windowSamples_ + 2 * analyzer_->length()), 0.0f);
        frames_.assign(capacity, FrameSlot{});
        windowFrames_.reserve(capacity);
        scratch_.reserve(int(capacity));
        network_.reserve(int(capacity));
    }
    network_.forget(); // frame numbers start again
    flutter_->reset();
    fill_ = 0;
    base_ = 0;
    blockFill_ = 0;
    framesDone_ = 0;
    samplesSeen_ = 0;
    nextWindowEnd_ = windowSamples_;
    recentCount_ = 0;
    roomFloorDb_.reset();
    floorHeard_ = false;
    heardRoom_.reset();
    return true;
}

void SnoringClassifier::push(const float* samples, int count, std::vector<ClassifierResult>& out) {
    if (!analyzer_ || !samples)
        return;
    while (count > 0) {
        // Chunks are cut at the window's end, so the block sizes the caller uses do not shift the
        // windows, and one large block can append several results.
        const int chunk = int(std::min<long long>(count, nextWindowEnd_ - samplesSeen_));
        feed(samples, chunk);
        samples += chunk;
        count -= chunk;
        if (samplesSeen_ == nextWindowEnd_) {
            // Must run before the end moves on, because the window's start is worked out from it.
            completeWindow(out);
            nextWindowEnd_ += hopSamples_;
        }
    }
}

void SnoringClassifier::feed(const float* samples, int count) {
    const int hop = analyzer_->hop();
    while (count > 0) {
        const int take = std::min(count, hop - blockFill_);
        append(samples, take);
        samples += take;
        count -= take;
        samplesSeen_ += take;
        blockFill_ += take;
        if (blockFill_ < hop)
            continue;
        blockFill_ = 0;
        // A frame is two half-frame blocks: one completes with every block after the first.
        if (samplesSeen_ >= analyzer_->length())
            completeFrame();
    }
}

void SnoringClassifier::append(const float* samples, int count) {
    if (fill_ + std::size_t(count) > samples_.size()) {
        // Only the window being filled can still need its samples, and its first frame's flutter
        // the stretch before it.
        const long long keepFrom = std::max(base_, nextWindowEnd_ - windowSamples_ - flutter_->historySamples());
        const auto drop = std::size_t(keepFrom - base_);
        std::copy(samples_.begin() + std::ptrdiff_t(drop), samples_.begin() + std::ptrdiff_t(fill_),
                  samples_.begin());
        fill_ -= drop;
        // The base rises by as much as the fill level falls, so a stream position minus base_
        // still finds its sample.
        base_ = keepFrom;
    }
    copyFinite(samples, count, samples_.data() + fill_);
    fill_ += std::size_t(count);
}

void SnoringClassifier::completeFrame() {
    // The slots form a ring indexed by frame number, so a new frame overwrites the oldest;
    // clearing analysed keeps the old frame's features from being taken for its own.
    FrameSlot& slot = frames_[std::size_t(framesDone_ % (long long)frames_.size())];
    const long long start = framesDone_++ * analyzer_->hop();
    slot.analysed = false;
    slot.boundDb = analyzer_->levelBoundDb(samples_.data() + (start - base_));
}

void SnoringClassifier::completeWindow(std::vector<ClassifierResult>& out) {
    const long long hop = analyzer_->hop(), length = analyzer_->length();
    const long long start = nextWindowEnd_ - windowSamples_;
    const long long size = (long long)frames_.size();
    // First is rounded up and last down, so only frames wholly inside the window count. With a hop
    // of 10, a length of 20 and a window from 5 to 105, these are frames 1 (10 to 30) to 8 (80 to
    // 100).
    const long long first = std::max({framesDone_ - size, (std::max(0LL, start) + hop - 1) / hop, 0LL});
    const long long last = std::min(framesDone_ - 1, (nextWindowEnd_ - length) / hop);
    if (last < first)
        return;
    // A window whose level bound is silent, or no louder than the room's own steady sound, needs no
    // spectrum at all: most of a night.
    scratch_.sorted.clear();
    for (long long j = first; j <= last; ++j)
        scratch_.sorted.push_back(frames_[std::size_t(j % size)].boundDb);
    const double bound = windowLevelOf(scratch_.sorted); // sorts
    // Relies on the sorting done by the line above, as does the loudest value.
    const double quietest = scratch_.sorted[std::size_t(kRoomQuantile * double(scratch_.sorted.size() - 1))];
    const double loudest = scratch_.sorted.back();
    const bool atFloor = roomFloorDb_ && bound <= *roomFloorDb_ + kRoomMarginDb;
    // Being at the floor is not enough: the network must first have heard such a window as not
    // snoring, or steady snoring from the start could pass for the room.
    const bool steady = atFloor && floorHeard_;
    const bool nearFloor = roomFloorDb_ && bound <= *roomFloorDb_ + kRoomSpreadDb;
    // Updated after the comparisons, which use the earlier floor. It drops at once to a quieter
    // window but climbs by at most kRoomFloorRiseDb per window, so a loud stretch cannot lift it
    // quickly.
    roomFloorDb_ = roomFloorDb_ ? std::min(quietest, *roomFloorDb_ + kRoomFloorRiseDb) : quietest;
    if (bound <= kSilenceLevelDb || steady) {
        heardRoom_.reset();
        out.push_back(bound <= kSilenceLevelDb ? silence() : room());
        return;
    }
    // Repeats the last network outputs while level, quiet part and peaks stay close to that
    // window's; the reuse count forces a new run from time to time.
    if (heardRoom_ && nearFloor && heardRoom_->reused < kRoomRecheckWindows &&
        std::abs(bound - heardRoom_->levelDb) <= kSameRoomDb &&
        std::abs(quietest - heardRoom_->quietestDb) <= kSameRoomDb &&
        loudest <= heardRoom_->loudestDb + kRoomPeakRiseDb) {
        ++heardRoom_->reused;
        out.push_back(resultOf(heardRoom_->outputs));
        return;
    }
    heardRoom_.reset();
    windowFrames_.clear();
    for (long long j = first; j <= last; ++j) {
        FrameSlot& slot = frames_[std::size_t(j % size)];
        // Windows can share frames, so each frame is analysed at most once, when a window first
        // needs it.
        if (!slot.analysed) {
            slot.features = analyzer_->analyze(samples_.data() + (j * hop - base_));
            flutter_->addTo(slot.features, j * hop + length, samples_.data(), base_);
            slot.analysed = true;
        }
        windowFrames_.push_back(slot.features);
    }
    const std::optional<Outputs> heard = hear(first);
    // The earlier test used only a bound; the level from the analysed frames can still turn out
    // silent.
    if (!heard) {
        out.push_back(silence());
        return;
    }
    const ClassifierResult result = resultOf(*heard);
    const bool notSnoring = (*heard)[0] < kRoomSnoringCeiling;
    if (atFloor && notSnoring)
        floorHeard_ = true;
    if (nearFloor && notSnoring && result.items[0].label == kNoise)
        heardRoom_ = HeardRoom{bound, quietest, loudest, *heard, 0};
    out.push_back(result);
}

ClassifierResult SnoringClassifier::silence() {
    ClassifierResult result;
    result.add(kSilence, 1.0f);
    result.add(kSnoring, 0.0f);
    // Silence enters the smoothing as 0, so earlier snoring fades instead of lingering.
    remember(0.0f);
    return result;
}

ClassifierResult SnoringClassifier::room() {
    ClassifierResult result;
    result.add(kNoise, 1.0f);
    result.add(kSnoring, 0.0f);
    remember(0.0f);
    return result;
}

std::optional<SnoringClassifier::Outputs> SnoringClassifier::hear(long long firstFrame) {
    const FrameVector* frames = windowFrames_.data();
    const int count = int(windowFrames_.size());
    if (windowLevel(frames, count, scratch_) <= kSilenceLevelDb)
        return std::nullopt;
    const double frameRate = analyzer_->sampleRate() / analyzer_->hop();
    return network_.run(frames, count, windowFeatures(frames, count, frameRate, scratch_), firstFrame);
}

ClassifierResult SnoringClassifier::resultOf(const Outputs& outputs) {
    ClassifierResult result;
    // Must come before the smoothing, which takes the last remembered value as the current window.
    remember(outputs[0]);
    result.add(kSnoring, smoothedConfidence(std::span(recent_.data(), std::size_t(recentCount_))));
    // The adapter counts "breathing" as snoring: it is told at most kBreathingCeiling, and the other
    // sounds scaled with it, so the top label still names what was heard.
    const float breathing = outputs[kBreathingOutput];
    // If the ceiling were 0.3, breathing at 0.6 would give a scale of 0.5, and speech at 0.2 would
    // become 0.1. Snoring is not scaled.
    const float scale = breathing > kBreathingCeiling ? kBreathingCeiling / breathing : 1.0f;
    for (std::size_t i = 1; i < kOutputLabels.size(); ++i)
        result.add(kOutputLabels[i], std::min(outputs[i] * scale, i == kBreathingOutput ? kBreathingCeiling : 1.0f));
    sortByConfidence(result);
    return result;
}

void SnoringClassifier::remember(float probability) {
    if (recentCount_ == kReadingWindows)
        std::shift_left(recent_.begin(), recent_.end(), 1);
    else
        ++recentCount_;
    recent_[std::size_t(recentCount_ - 1)] = probability;
}

// Reports the second-highest recent value, so a single outlier does not count: 0.1, 0.6, 0.2 gives
// 0.2. A latest value above kOnsetConfidence passes at once, and a lone value stands as it is.
float SnoringClassifier::smoothedConfidence(std::span<const float> recent) {
    float highest = 0, second = 0;
    for (const float p : recent) {
        const float v = clamp01(p);
        // Must precede the update of highest, or the top value would also become the second. For
        // 0.3, 0.8, 0.5 the second goes 0, 0.3, 0.5.
        second = std::max(second, std::min(highest, v));
        highest = std::max(highest, v);
    }
    const float latest = recent.empty() ? 0.0f : clamp01(recent.back());
    return std::max(recent.size() == 1 ? highest : second, latest > kOnsetConfidence ? latest : 0.0f);
}
