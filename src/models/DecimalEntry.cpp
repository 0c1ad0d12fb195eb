/*
 * Turns typed text into a number in two steps: the caller normalises commas first, then parses, as
 * the pattern accepts only a point.
 */
#include "models/DecimalEntry.h"
#include <QRegularExpression>
#include <cmath>

QString normalizedDecimalEntry(QString text) {
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return text;
}

std::optional<double> parseDecimalEntry(const QString& text) {
    static const QRegularExpression decimal(
        QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    // "1e999" fits the pattern but overflows a double.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}
