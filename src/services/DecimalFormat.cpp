#include "services/DecimalFormat.h"
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace {
constexpr double kExponentFrom = 1e16;
constexpr double kExponentBelow = 1e-4;

template <typename T> std::string shortest(T value, std::chars_format format) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format);
    return std::string(buffer, result.ptr);
}

// Rebuilds plain positional notation from the shortest scientific digits, so that whole numbers
// keep their ".0" and the digits stay the shortest round-trip ones.
std::string positional(const std::string& scientific) {
    const auto e = scientific.find('e');
    std::string mantissa = scientific.substr(0, e);
    const int exponent = std::atoi(scientific.c_str() + e + 1);
    std::string sign;
    if (!mantissa.empty() && mantissa[0] == '-') {
        sign = "-";
        mantissa.erase(0, 1);
    }
    std::string digits;
    for (char c : mantissa)
        if (c != '.')
            digits += c;
    const int pointAt = 1 + exponent; // digits before the decimal point
    std::string out;
    if (pointAt <= 0) {
        out = "0." + std::string(std::size_t(-pointAt), '0') + digits;
    } else if (std::size_t(pointAt) >= digits.size()) {
        out = digits + std::string(std::size_t(pointAt) - digits.size(), '0') + ".0";
    } else {
        out = digits.substr(0, std::size_t(pointAt)) + "." + digits.substr(std::size_t(pointAt));
    }
    return sign + out;
}

template <typename T> std::string defaultDecimalOf(T value) {
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    const T magnitude = std::fabs(value);
    const std::string scientific = shortest(value, std::chars_format::scientific);
    if (magnitude >= T(kExponentFrom) || (magnitude < T(kExponentBelow) && magnitude != 0))
        return scientific;
    return positional(scientific);
}

template <typename T> std::string jsonNumberOf(T value) {
    if (!std::isfinite(value))
        return "null";
    return shortest(value, std::chars_format::general);
}
} // namespace

std::string defaultDecimal(float value) { return defaultDecimalOf(value); }
std::string defaultDecimal(double value) { return defaultDecimalOf(value); }
std::string jsonNumber(float value) { return jsonNumberOf(value); }
std::string jsonNumber(double value) { return jsonNumberOf(value); }

QString fixedDecimal(double value, int digits) {
    // to_chars rounds the exact binary value as printf does (2.25 → "2.2"), but never reads
    // LC_NUMERIC, which a Russian desktop sets to a decimal comma. QString::asprintf would round
    // exact halves away from zero instead.
    if (!std::isfinite(value))
        return QString::fromStdString(defaultDecimalOf(value));
    char buffer[400]; // the longest double in fixed point with a few decimals
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

QString printfText(const char* format, ...) {
    // uselocale is per thread, so no other thread's formatting sees the C locale.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const locale_t previous = uselocale(cLocale);
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    char small[256];
    const int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    QByteArray text;
    if (length >= int(sizeof small)) {
        text.resize(length); // QByteArray keeps room for the terminating NUL
        std::vsnprintf(text.data(), std::size_t(length) + 1, format, again);
    } else if (length > 0) {
        text = QByteArray(small, length);
    }
    va_end(again);
    uselocale(previous);
    return QString::fromUtf8(text);
}
