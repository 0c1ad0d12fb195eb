/*
 * Turns scores, counts and dates into display text. The number texts go through fixedDecimal(),
 * while the night row's date uses one ICU formatter, built on first use and then shared by later
 * calls.
 */
#include "viewmodels/ReviewFormat.h"
#include "services/DecimalFormat.h"
#include <QLocale>
#include <memory>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

namespace {
// Built once: the device locale does not change while the app runs, and building an ICU
// formatter costs far more than formatting with it.
icu::SimpleDateFormat* rowDateFormatter() {
    static std::unique_ptr<icu::SimpleDateFormat> formatter = []() -> std::unique_ptr<icu::SimpleDateFormat> {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale locale = icu::Locale::getDefault();
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(locale, status));
        // A failed build is remembered as null too, so later calls go straight to the QLocale
        // fallback in nightRowDate().
        if (U_FAILURE(status))
            return nullptr;
        // The skeleton only names the wanted fields; the generator picks their order and
        // punctuation for the locale.
        const icu::UnicodeString pattern = generator->getBestPattern(u"EEEEdMMM", status);
        auto f = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
        return U_FAILURE(status) ? nullptr : std::move(f);
    }();
    return formatter.get();
}
} // namespace

// Exact halves round to even as C's printf does (42.5 → "42").
QString formatScore(float value) { return fixedDecimal(value, 0); }
QString formatPercent(float value) { return fixedDecimal(value, 0) + QLatin1Char('%'); }
QString formatRating(float value) { return fixedDecimal(value, 1); }

QString formatSignedPercent(float value) {
    // Negative zero also equals 0, so it is replaced by plain 0.0 and gets the plus sign.
    const QString digits = fixedDecimal(value == 0 ? 0.0 : double(value), 0);
    return (digits.startsWith(QLatin1Char('-')) ? digits : QLatin1Char('+') + digits) + QLatin1Char('%');
}

QString breathFlowRowText(float breathFlowScore) {
    return QStringLiteral("BF ") + formatPercent(breathFlowScore);
}

QString nightCountText(long long count, bool english) {
    return QString::number(count) + (english ? QStringLiteral(" nights") : QStringLiteral(" ночей"));
}

QString nightRowDate(const QDateTime& instant) {
    auto* formatter = rowDateFormatter();
    if (!formatter)
        return QLocale::system().toString(instant.toLocalTime().date(), QStringLiteral("dddd, d MMM"));
    icu::UnicodeString out;
    formatter->format(static_cast<UDate>(instant.toMSecsSinceEpoch()), out);
    // Both types hold UTF-16 units. The length is passed because ICU's buffer need not be
    // null-terminated.
    return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
}
