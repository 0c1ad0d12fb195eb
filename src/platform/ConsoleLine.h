#pragma once
// One line on the standard output: where the sound, health, export and screen code report their
// failures (the night machinery uses AppLogger instead).
#include <QString>

void writeConsoleLine(const QString& line);
