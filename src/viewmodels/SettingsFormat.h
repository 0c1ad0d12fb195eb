#pragma once
// Display texts of the settings screen and its two maintenance screens (audio files, app logs),
// produced in the current language at each call. Number formats use a point as the decimal mark in
// both languages, as the unit texts "MB" and "GB" are the same in both.
#include <QString>

namespace SettingsFormat {
/// Audio storage in use: "%.2f GB" of mb ÷ 1024 from 1024 MB on, "%.1f MB" below.
QString storageUsed(double mb);
/// A storage-limit choice: 0 "Unlimited" / "Неограничено", above 1023 its whole 1024-blocks + " ГБ",
/// else the number + " МБ" (the two unit texts are Russian in both languages).
QString storageLimitLabel(int mb);
/// The limit bar: the share of the limit in use (0…1), shown only for a limit of at least 1.
double storageFraction(double usedMB, int limitMB);
/// The bar turns orange above 80 % of the limit.
bool storageNearLimit(double usedMB, int limitMB);
/// Less than 100 MB left under a set limit.
bool storageAlmostFull(double usedMB, int limitMB);
/// "%.1f" of a BMI.
QString bmi(double value);
/// "Screen dim delay: 10 sec" / "Гашение экрана: 10 сек".
QString dimDelay(int seconds);
/// Whole minutes, a colon and two-digit seconds: 65.9 → "1:05"; negative or not finite → "0:00".
QString duration(double seconds);
/// A file's size, "%.2f MB".
QString fileSize(double mb);
/// A total, "%.1f MB".
QString totalSize(double mb);
/// A folder's caption: "20 files • 3.4 MB" / "20 файлов • 3.4 MB".
QString folderCaption(qint64 fileCount, double mb);
/// A folder's shown name: its first 8 characters followed by "...".
QString folderName(const QString& id);
} // namespace SettingsFormat
