#pragma once
// FFmpeg's own text for one of its negative error codes, and its console kept quiet.
#include <QString>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

/// Failures reach callers as errors; FFmpeg's own console chatter is not wanted. Called wherever
/// FFmpeg is first used for a file (reading, writing).
inline void quietFfmpeg() { av_log_set_level(AV_LOG_QUIET); }

inline QString ffmpegError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}
