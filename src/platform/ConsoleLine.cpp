/*
 * Sends each line to the innermost live capture, or to stdout with an immediate flush; captures
 * nest, so they must end in reverse order.
 */
#include "platform/ConsoleLine.h"
#include <cstdio>

namespace {
ConsoleCapture* capture = nullptr;
}

void writeConsoleLine(const QString& line) {
    if (capture) {
        capture->lines_.append(line);
        return;
    }
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

ConsoleCapture::ConsoleCapture() : previous_(capture) { capture = this; }

ConsoleCapture::~ConsoleCapture() { capture = previous_; }
