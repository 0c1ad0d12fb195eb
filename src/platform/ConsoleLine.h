#pragma once
// One line on the standard output: where the sound, health, export and screen code report their
// failures (the night machinery uses AppLogger instead).
#include <QString>
#include <QStringList>

void writeConsoleLine(const QString& line);

/// While one lives, console lines are kept instead of printed, so a command-line tool can turn
/// the reason into its own error line (and keep its standard output for data). Main thread only.
class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;
    /// The lines written while capturing, oldest first.
    const QStringList& lines() const { return lines_; }
    /// The latest of them; empty when there is none.
    QString lastLine() const { return lines_.isEmpty() ? QString() : lines_.last(); }

private:
    friend void writeConsoleLine(const QString& line);
    ConsoleCapture* previous_;
    QStringList lines_;
};
