#pragma once
// The rule for numbers typed into the body-data fields: a comma is a decimal point (many keyboards
// give one), and a text counts only when all of it reads as a finite decimal number.
#include <QString>
#include <optional>

/// `text` with every "," replaced by ".".
QString normalizedDecimalEntry(QString text);
/// The number an already normalised text reads as: optional sign, digits with an optional
/// point, optional exponent; no spaces. Infinite and not-a-number values are not numbers here.
std::optional<double> parseDecimalEntry(const QString& text);
