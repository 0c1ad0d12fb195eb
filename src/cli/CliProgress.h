#pragma once
// A one-line progress bar on stderr, drawn only when stderr is a terminal, and the Ctrl-C flag of
// a long command.
#include <QString>

namespace cli {

class ProgressBar {
public:
    explicit ProgressBar(QString label);
    ~ProgressBar();
    /// fraction in 0…1; redraws only when the shown percentage changes.
    void update(double fraction);
    /// Clears the line.
    void finish();

private:
    QString label_;
    bool enabled_;
    int shown_ = -1;
};

/// Catches SIGINT and SIGTERM while alive: the first one only raises the flag (the work stops at
/// its next step and keeps what it has), a second one ends the process at once.
class InterruptGuard {
public:
    InterruptGuard();
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;
    static bool interrupted();
};

} // namespace cli
