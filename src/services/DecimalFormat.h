#pragma once
// Number texts of the exported files.
//
// "Default decimal": the shortest text that reads back as the same value (a float as the same
// 32-bit float), always with a fractional part ("5.0"), switching to exponent form ("1e+16",
// "1e-05") from magnitude 1e16 up and below 1e-4.
#include <QByteArray>
#include <QString>
#include <string>

std::string defaultDecimal(float value);
std::string defaultDecimal(double value);

/// Shortest JSON number that reads back as the same value; "null" for NaN and infinities, which
/// JSON cannot express.
std::string jsonNumber(float value);
std::string jsonNumber(double value);

/// Fixed point with `digits` decimals, as C's "%.1f" / "%.0f" in the C locale (exact halves of
/// the binary value round to even); "nan"/"inf" for values that are not finite.
QString fixedDecimal(double value, int digits);

/// C's printf in the C locale, for texts whose formats are printf patterns ("%.1f", "%6.0f"):
/// QString::asprintf rounds exact halves away from zero, and the process's own printf may write a
/// decimal comma. Strings (%s) are UTF-8.
QString printfText(const char* format, ...) __attribute__((format(printf, 1, 2)));
