#pragma once
// Display texts of the history and trends screens: the number formats, the night count and the
// night row's date. Pure functions, so the screens' facades only pick and re-emit them.
#include <QDateTime>
#include <QString>

/// "%.0f" (Snore Score).
QString formatScore(float value);
/// "%.0f%%" (BreathFlow average, the size of a change).
QString formatPercent(float value);
/// "%.1f" (rest rating average).
QString formatRating(float value);
/// "%+.0f%%"; zero, whichever its sign, reads "+0%".
QString formatSignedPercent(float value);
/// "BF %.0f%%" under a night's score.
QString breathFlowRowText(float breathFlowScore);
/// "N nights" / "N ночей": the Russian form stays "ночей" for every count.
QString nightCountText(long long count, bool english);
/// Full weekday, day and abbreviated month of the instant in local time, in the device's own date
/// conventions (the system locale, not the app's language): "Wednesday, Mar 12", "среда, 12 мар.".
QString nightRowDate(const QDateTime& instant);
