#pragma once
// Audio file reading and writing through FFmpeg. Writers write to a temporary name in the target
// folder and rename into place only when complete.
#include <QString>
#include <optional>
#include <vector>

struct AudioFileInfo {
    double durationSeconds = 0;
    double sampleRate = 0;
};

struct DecodedAudio {
    std::vector<float> samples; ///< mono (channels mixed down), −1…1
    double sampleRate = 0;
};

/// Length and rate of any file FFmpeg reads; absent (with *error) when it is not audio.
std::optional<AudioFileInfo> readAudioFileInfo(const QString& path, QString* error = nullptr);
/// The whole file decoded to mono float at its own rate.
std::optional<DecodedAudio> decodeAudioFile(const QString& path, QString* error = nullptr);
/// AAC in an MPEG-4 audio (.m4a) file, mono, 64 kb/s, at the samples' own rate. Callable from any
/// thread; writes take turns, as all clips share one running encoder.
bool writeAacM4a(const QString& path, const float* samples, std::size_t count, double sampleRate,
                 QString* error = nullptr);
/// 32-bit float PCM in a CAF file, mono.
bool writeCafFloat32(const QString& path, const float* samples, std::size_t count,
                     double sampleRate, QString* error = nullptr);

struct AVFormatContext;
struct AVCodecContext;
struct SwrContext;
struct AVPacket;
struct AVFrame;

/// Streaming decoder: any audio file FFmpeg reads, mixed down to mono float at the file's own
/// rate, handed out in pieces of the caller's size. Used where a whole file would not fit in
/// memory (a night's recording replayed by the file input).
class AudioFileReader {
public:
    AudioFileReader() = default;
    ~AudioFileReader();
    AudioFileReader(const AudioFileReader&) = delete;
    AudioFileReader& operator=(const AudioFileReader&) = delete;

    /// Opens the file and its first audio stream; false with *error when it is not audio.
    bool open(const QString& path, QString* error = nullptr);
    bool isOpen() const { return codec_ != nullptr; }
    double sampleRate() const { return sampleRate_; }
    /// Duration from the container, in seconds; 0 when the container does not say.
    double containerDuration() const { return containerDuration_; }
    /// Fills up to maxFrames mono samples; returns how many, 0 at the end of the file or after a
    /// read error (then error() is set). Reuses its own buffers: no allocation per call in steady
    /// state beyond what the demuxer does.
    std::size_t read(float* out, std::size_t maxFrames);
    const QString& error() const { return error_; }
    /// Packets the decoder refused as damaged so far; they are skipped, as players skip them.
    int damagedPackets() const { return damagedPackets_; }
    void close();

private:
    bool decodeMore();
    void appendFrame(const AVFrame* frame);

    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    SwrContext* swr_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    int stream_ = -1;
    int channels_ = 1;
    double sampleRate_ = 0;
    double containerDuration_ = 0;
    bool draining_ = false;
    bool finished_ = false;
    int damagedPackets_ = 0;
    QString error_;
    std::vector<float> planar_;  ///< converted planar samples of the last frame, channel after channel
    std::vector<float> pending_; ///< mono samples decoded but not yet handed out
    std::size_t pendingPos_ = 0;
};
