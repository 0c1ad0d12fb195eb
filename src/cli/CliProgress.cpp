/*
 * Redraws one terminal line with carriage returns and turns the first SIGINT or SIGTERM into a
 * flag that a long loop polls. shown_ links update() and finish(): -1 means nothing is on the
 * line. The flag and the saved handlers are shared by the whole process, so only one
 * InterruptGuard may live at a time.
 */
#include "cli/CliProgress.h"
#include <QByteArray>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace cli {

namespace {
volatile std::sig_atomic_t gInterrupted = 0;
struct sigaction gOldInt, gOldTerm;

extern "C" void onInterrupt(int) { gInterrupted = 1; }
} // namespace

ProgressBar::ProgressBar(QString label) : label_(std::move(label)), enabled_(isatty(STDERR_FILENO) == 1) {}

ProgressBar::~ProgressBar() { finish(); }

void ProgressBar::update(double fraction) {
    if (!enabled_)
        return;
    const int percent = int(std::clamp(fraction, 0.0, 1.0) * 100);
    // Percentages are truncated: 0.999 gives 99, which fills 99 * 30 / 100 = 29 cells, so a full
    // bar means fraction 1.
    if (percent == shown_)
        return;
    shown_ = percent;
    constexpr int kWidth = 30;
    const int filled = percent * kWidth / 100;
    std::fprintf(stderr, "\r[%s%s] %3d%%  %s", QByteArray(filled, '#').constData(),
                 QByteArray(kWidth - filled, '.').constData(), percent, label_.toUtf8().constData());
    std::fflush(stderr);
}

void ProgressBar::finish() {
    if (!enabled_ || shown_ < 0)
        return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    // A second finish(), such as the destructor's, then does nothing, while a later update() draws
    // again.
    shown_ = -1;
}

InterruptGuard::InterruptGuard() {
    gInterrupted = 0;
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND; // a second Ctrl-C ends the process at once
    sigaction(SIGINT, &action, &gOldInt);
    sigaction(SIGTERM, &action, &gOldTerm);
}

InterruptGuard::~InterruptGuard() {
    sigaction(SIGINT, &gOldInt, nullptr);
    sigaction(SIGTERM, &gOldTerm, nullptr);
}

bool InterruptGuard::interrupted() { return gInterrupted != 0; }

} // namespace cli
