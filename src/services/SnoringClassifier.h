#pragma once
// Our on-device classifier: streaming frame features (dsp/AudioFeatures) of each 3-s window, scored
// by a small neural network (SnoringNetwork) trained by tools/train_classifier.py.
#include "dsp/AudioFeatures.h"
#include "services/SnoringNetwork.h"
#include "services/SoundClassifier.h"
#include <array>
#include <memory>
#include <optional>
#include <span>

class SnoringClassifier final : public SoundClassifier {
public:
    static constexpr double kWindowSeconds = 3.0;
    static constexpr double kHopSeconds = 1.5;
    /// Windows at or below this 90th-percentile frame level are silence; the model is not asked.
    static constexpr double kSilenceLevelDb = -85.0;
    /// The room's floor follows the quietest frames (this quantile of each window's frame levels):
    /// at once downwards, by kRoomFloorRiseDb per window upwards, so a sound lasting minutes does
    /// not become the room.
    static constexpr double kRoomQuantile = 0.1;
    static constexpr double kRoomFloorRiseDb = 0.05;
    /// Windows whose level is at most this far above the room's floor are the room's steady sound
    /// ("noise", no snoring); the model is not asked, once it has heard a window that near the
    /// floor as something other than snoring. A capture that begins in steady snoring puts the
    /// floor in the snoring itself, so the floor alone cannot tell.
    static constexpr double kRoomMarginDb = 4.0;
    /// A room whose sound swells and fades (a fan's low rumble) spreads its frames too widely for
    /// that margin. Once the model has called a window no more than kRoomSpreadDb above the floor
    /// the room's sound (top label "noise", snoring below kRoomSnoringCeiling), later windows as
    /// near the floor, whose level and quietest frames stay within kSameRoomDb of that window's and
    /// whose loudest frame is at most kRoomPeakRiseDb above its loudest, are heard the same way
    /// without the model, up to kRoomRecheckWindows in a row (two minutes: a sound that changes
    /// without changing those levels is rare, and asking the model costs most of a quiet night's
    /// time). The peak catches a sound that has only just begun.
    static constexpr float kRoomSnoringCeiling = 0.05f;
    static constexpr double kSameRoomDb = 1.5;
    static constexpr double kRoomPeakRiseDb = 4.0;
    static constexpr double kRoomSpreadDb = 12.0;
    static constexpr int kRoomRecheckWindows = 80;

    SnoringClassifier();
    ~SnoringClassifier() override;

    std::vector<std::string_view> knownLabels() const override;
    bool reset(double sampleRate) override;
    void push(const float* samples, int count, std::vector<ClassifierResult>& out) override;

    /// The network's outputs: snoring, breathing, speech, cough, laughter, music, noise.
    static constexpr int kOutputCount = SnoringNetwork::kOutputs;
    /// Highest confidence "breathing" is delivered with: below every snore threshold of the segment
    /// classifier, which reads "breathing" as a snore label.
    static constexpr float kBreathingCeiling = 0.19f;
    /// The network's probabilities of its outputs for one window.
    using Outputs = SnoringNetwork::Outputs;
    /// Windows whose probabilities make the reading: 4.5 s at one window per 1.5 s.
    static constexpr int kReadingWindows = 3;
    /// The latest window alone makes the reading above this: snoring that has just begun fills
    /// only the newest window, and waiting for a second one loses the segment it began in.
    static constexpr float kOnsetConfidence = 0.7f;
    /// The snoring reading from the latest windows' probabilities: the second highest of them
    /// (the only one while there is one), or the latest above kOnsetConfidence. Snoring lasts
    /// across windows, so one confident window among others alone reads low; intermittent snoring
    /// leaves a breath gap of about one window, which must not hide it.
    static float smoothedConfidence(std::span<const float> recent);

private:
    /// One analysis frame: its cheap level bound at once, its features only when a window needs them.
    struct FrameSlot {
        double boundDb = 0; ///< never below the frame's in-band level
        bool analysed = false;
        audiofeatures::FrameVector features{};
    };
    void feed(const float* samples, int count);
    void append(const float* samples, int count);
    void completeFrame();
    void completeWindow(std::vector<ClassifierResult>& out);
    ClassifierResult silence();
    ClassifierResult room();
    /// The model's outputs for the frames in windowFrames_ (the first numbered firstFrame); none
    /// when they are silent.
    std::optional<Outputs> hear(long long firstFrame);
    ClassifierResult resultOf(const Outputs& outputs);

    std::unique_ptr<audiofeatures::FrameAnalyzer> analyzer_;
    std::unique_ptr<audiofeatures::FlutterEnvelope> flutter_; // read per analysed frame
    // Recent input, enough for the window being filled; samples_[0] is input sample base_.
    std::vector<float> samples_;
    std::size_t fill_ = 0;
    long long base_ = 0;
    int blockFill_ = 0; // samples of the current half-frame block
    std::vector<FrameSlot> frames_; // ring by frame index
    long long framesDone_ = 0;
    long long samplesSeen_ = 0;
    long long nextWindowEnd_ = 0;
    long long windowSamples_ = 0, hopSamples_ = 0;
    std::vector<audiofeatures::FrameVector> windowFrames_;
    audiofeatures::WindowScratch scratch_;
    SnoringNetwork network_;
    void remember(float probability);
    std::array<float, kReadingWindows> recent_{}; // oldest first
    int recentCount_ = 0;
    std::optional<double> roomFloorDb_; ///< dB, level of the room's own sound
    bool floorHeard_ = false; ///< the model has heard a window at the floor, and not as snoring
    /// The last window the model called the room's sound: its level, quietest frames and outputs.
    struct HeardRoom {
        double levelDb = 0, quietestDb = 0, loudestDb = 0;
        Outputs outputs{};
        int reused = 0;
    };
    std::optional<HeardRoom> heardRoom_;
};
