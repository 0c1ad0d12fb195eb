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
/// AAC in an MPEG-4 audio (.m4a) file, mono, 64 kb/s, at the samples' own rate.
bool writeAacM4a(const QString& path, const float* samples, std::size_t count, double sampleRate,
                 QString* error = nullptr);
/// 32-bit float PCM in a CAF file, mono.
bool writeCafFloat32(const QString& path, const float* samples, std::size_t count,
                     double sampleRate, QString* error = nullptr);
