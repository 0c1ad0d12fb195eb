#pragma once
// Month titles of the history: always Russian stand-alone month names ("март 2025"), whatever the
// language setting, formatted by ICU so the grammatical form is the library's, not ours.
#include <QDateTime>
#include <QString>

/// "LLLL yyyy" under ru_RU for the given year and month (1…12), lower case as ICU gives it.
QString monthTitle(int year, int month);
/// The title of the month holding the instant in local time.
QString monthTitle(const QDateTime& instant);
/// First letter of each word upper case, the rest lower case ("март 2025" → "Март 2025").
QString capitalizedWords(const QString& text);
