#pragma once
// Date and identifier texts of the exported files and the backup.
#include <QDateTime>
#include <QString>
#include <optional>
#include <string_view>

/// ISO 8601 internet date-time in UTC without fractions: "2025-03-12T21:41:07Z".
QString isoDateUtc(const QDateTime& moment);
/// Parses exactly the form isoDateUtc writes (no fractions, no offsets); none otherwise.
std::optional<QDateTime> parseIsoDateUtc(std::string_view text);
/// True for the 8-4-4-4-12 hexadecimal form of a UUID (either case, no braces): the only id text
/// that may ever name a night's audio folder.
bool isUuidText(std::string_view text);

/// Long date and short time of the locale ru_RU in the device's time zone (ICU).
QString russianLongDateShortTime(const QDateTime& moment);
/// Year, abbreviated month and day in the device's locale and time zone ("Mar 12, 2025"),
/// with any path separator replaced so the text stays one file name.
QString mediumDateForFileName(const QDateTime& moment);
