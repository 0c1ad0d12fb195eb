#include "viewmodels/MonthTitle.h"
#include <QHash>
#include <QTimeZone>
#include <memory>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace {
// One formatter for the process; built lazily on the main thread. It runs in GMT on noon of the
// 15th so the local time zone can never move a date into the neighbouring month.
icu::SimpleDateFormat* russianMonthFormatter() {
    static std::unique_ptr<icu::SimpleDateFormat> formatter = [] {
        UErrorCode status = U_ZERO_ERROR;
        auto f = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(u"LLLL yyyy"),
                                                         icu::Locale("ru_RU"), status);
        if (U_FAILURE(status))
            return std::unique_ptr<icu::SimpleDateFormat>();
        f->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString(u"GMT")));
        return f;
    }();
    return formatter.get();
}

QString formatWithIcu(int year, int month) {
    auto* formatter = russianMonthFormatter();
    if (!formatter)
        return QString::asprintf("%02d.%04d", month, year);
    const QDateTime noon(QDate(year, month, 15), QTime(12, 0), QTimeZone::utc());
    icu::UnicodeString out;
    formatter->format(static_cast<UDate>(noon.toMSecsSinceEpoch()), out);
    return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
}
} // namespace

QString monthTitle(int year, int month) {
    // Titles repeat for every night of a month; formatting each one through ICU is wasted work.
    static QHash<int, QString> cache;
    const int key = year * 12 + (month - 1);
    auto it = cache.constFind(key);
    if (it == cache.constEnd())
        it = cache.insert(key, formatWithIcu(year, month));
    return *it;
}

QString monthTitle(const QDateTime& instant) {
    const QDate local = instant.toLocalTime().date();
    return monthTitle(local.year(), local.month());
}

QString capitalizedWords(const QString& text) {
    QString result = text.toLower();
    bool atWordStart = true;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const QChar c = result.at(i);
        if (c.isLetterOrNumber()) {
            if (atWordStart)
                result.replace(i, 1, c.toUpper());
            atWordStart = false;
        } else {
            atWordStart = true;
        }
    }
    return result;
}
