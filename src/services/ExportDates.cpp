/*
 * Turns moments into date texts and checks the texts that come back. The ISO form is fixed
 * character by character, so isoDateUtc() and parseIsoDateUtc() must change together. The texts
 * for people come from ICU through formatWith() and use ICU's default time zone, as none is set.
 * Failures give an empty string or no value.
 */
#include "services/ExportDates.h"
#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>
#include <memory>

namespace {
// Doesn't check the length, so the caller must make sure that pos + count lies within text. Signs
// and spaces are refused; "07" gives 7.
bool digitsAt(std::string_view text, std::size_t pos, std::size_t count, int& value) {
    value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Both sides hold UTF-16, so the code units are copied as they are. The length is passed because
// the buffer need not end in a zero.
QString fromIcu(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

QString formatWith(icu::DateFormat* format, const QDateTime& moment) {
    if (!format)
        return {};
    icu::UnicodeString out;
    // UDate also counts milliseconds since 1970 in UTC, so the zone stored in the QDateTime has no
    // effect.
    format->format(static_cast<UDate>(moment.toMSecsSinceEpoch()), out);
    return fromIcu(out);
}
} // namespace

QString isoDateUtc(const QDateTime& moment) {
    // The quoted Z is plain text, which is true only because toUTC() runs first.
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

std::optional<QDateTime> parseIsoDateUtc(std::string_view text) {
    // yyyy-MM-ddTHH:mm:ssZ
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text[19] != 'Z')
        return std::nullopt;
    int year, month, day, hour, minute, second;
    if (!digitsAt(text, 0, 4, year) || !digitsAt(text, 5, 2, month) ||
        !digitsAt(text, 8, 2, day) || !digitsAt(text, 11, 2, hour) ||
        !digitsAt(text, 14, 2, minute) || !digitsAt(text, 17, 2, second))
        return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // Digits alone don't make a date: 2025-02-30 and hour 24 are refused here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

bool isUuidText(std::string_view text) {
    // 32 hex digits and 4 hyphens. With nothing else allowed, no dot or slash can get through.
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text[i] != '-' : !isHex(text[i]))
            return false;
    }
    return true;
}

QString russianLongDateShortTime(const QDateTime& moment) {
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateTimeInstance(
        icu::DateFormat::kLong, icu::DateFormat::kShort, icu::Locale("ru", "RU")));
    return formatWith(format.get(), moment);
}

QString mediumDateForFileName(const QDateTime& moment) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::getDefault();
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status))
        return {};
    // ICU puts year, short month and day into the locale's own order and punctuation. Its calls do
    // nothing once status holds an error, so the single check below covers both this line and the
    // next.
    const icu::UnicodeString pattern = generator->getBestPattern(u"yMMMd", status);
    icu::SimpleDateFormat format(pattern, locale, status);
    if (U_FAILURE(status))
        return {};
    QString text = formatWith(&format, moment);
    // A slash would be read as a folder boundary in the file name.
    text.replace(QLatin1Char('/'), QLatin1Char('-'));
    return text;
}
