#include "viewmodels/ReviewFormat.h"
#include <QLocale>
#include <cstdio>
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
        if (U_FAILURE(status))
            return nullptr;
        const icu::UnicodeString pattern = generator->getBestPattern(u"EEEEdMMM", status);
        auto f = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
        return U_FAILURE(status) ? nullptr : std::move(f);
    }();
    return formatter.get();
}
// The C library's printf: exact halves round to even (42.5 → "42"), where QString::asprintf
// rounds them away from zero.
QString cFormat(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return QString::fromUtf8(text);
}
} // namespace

QString formatScore(float value) { return cFormat("%.0f", double(value)); }
QString formatPercent(float value) { return cFormat("%.0f%%", double(value)); }
QString formatRating(float value) { return cFormat("%.1f", double(value)); }

QString formatSignedPercent(float value) {
    return cFormat("%+.0f%%", value == 0 ? 0.0 : double(value));
}

QString breathFlowRowText(float breathFlowScore) {
    return cFormat("BF %.0f%%", double(breathFlowScore));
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
    return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
}
