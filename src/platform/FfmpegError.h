#pragma once
// FFmpeg's own text for one of its negative error codes.
#include <QString>

extern "C" {
#include <libavutil/error.h>
}

inline QString ffmpegError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}
