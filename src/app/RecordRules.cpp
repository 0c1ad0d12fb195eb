/*
 * Turns plain numbers, flags and strings into what the record screen draws and says. Nothing is
 * stored between calls, so they can come in whatever order bindings evaluate them, and the
 * language is passed to the functions that choose words. The geometry functions raise counts to at
 * least 1 before dividing and keep slots and bars from shrinking to nothing. The text functions
 * test the combined case first, so the later branches can assume that only one part is present.
 */
#include "app/RecordRules.h"
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {
// The literals are UTF-8 bytes, so both go through fromUtf8; a Latin-1 conversion would garble the
// Cyrillic.
QString pick(const char* english, const char* russian, bool isEnglish) {
    return QString::fromUtf8(isEnglish ? english : russian);
}
} // namespace

// With 20 bars, 0 to 9 are green, 10 to 14 yellow and 15 to 19 red: a bar exactly on a limit takes
// the higher colour.
QString RecordRules::vuBarColorName(int index, int barCount) {
    const double position = double(index) / double(std::max(barCount, 1));
    if (position < 0.5)
        return QStringLiteral("green");
    return position < 0.75 ? QStringLiteral("yellow") : QStringLiteral("red");
}

// Bar 0 is lit even at level 0, since 0 >= 0. With 20 bars a level of 0.5 lights bars 0 to 10,
// eleven in all; a NaN level lights none.
bool RecordRules::vuBarLit(int index, int barCount, double level) {
    return level >= double(index) / double(std::max(barCount, 1));
}

// 100 samples in 300 points get 3 points each. 600 samples would get 0.5 and are raised to 1, so
// together they need 600 points, more than the width given.
double RecordRules::waveformSlotWidth(int sampleCount, double width) {
    return std::max(width / double(std::max(sampleCount, 1)), 1.0);
}

// A slot of 3 gives a bar of 2 and a gap of 1; at the minimum slot of 1 the bar keeps its full
// point and the gap disappears.
double RecordRules::waveformBarWidth(int sampleCount, double width) {
    return std::max(waveformSlotWidth(sampleCount, width) - 1.0, 1.0);
}

double RecordRules::waveformBarHeight(double sample, double height) {
    // `sample > 0` is also false for NaN, which damaged audio can leave in the meter.
    return std::max(std::max(height, 0.0) * (sample > 0 ? sample : 0.0), 2.0);
}

// One pulse lasts 1.6 s: t runs through 0 to 2 and x folds it into a rise and a fall. At 0.4 s x
// is 0.5, eased 0.5 and the scale 0.8; at 0.8 s the scale is 0.6; at 1.2 s it is 0.8 again.
// Negative times count as 0.
double RecordRules::statusDotScale(double seconds) {
    constexpr double kHalf = 0.8;
    const double t = std::fmod(std::max(seconds, 0.0), 2 * kHalf) / kHalf; // 0…2
    const double x = t <= 1 ? t : 2 - t;
    const double eased = x < 0.5 ? 2 * x * x : 1 - 2 * (1 - x) * (1 - x); // Easing.InOutQuad
    return 1 - 0.4 * eased;
}

// Not clamped: a track narrower than the thumb plus 8 gives a negative travel.
double RecordRules::swipeTravel(double trackWidth, double thumbSize) {
    return trackWidth - thumbSize - 8;
}

// The threshold is a fraction of the travel: with a travel of 200 and 0.9, a release at 180
// completes. The travel has to be positive, as at 0 an offset of 0 already passes.
bool RecordRules::swipeCompletes(double offset, double travel, double threshold) {
    return offset >= travel * threshold;
}

QString RecordRules::factorsValue(int selectedCount, bool english) {
    return QString::number(selectedCount) + QLatin1Char(' ') + pick("selected", "выбрано", english);
}

QString RecordRules::delayName(int minutes, bool english) {
    if (minutes <= 0)
        return pick("None", "Нет", english);
    return QString::number(minutes) + pick(" min", " мин", english);
}

// "Rain" with 15 gives "Rain • 15 min", and 15 alone gives "Delay 15 min". delayName is reached
// only with a positive delay, so its "None" does not appear here.
QString RecordRules::sleepSoundsValue(const QString& soundName, int delayMinutes, bool english) {
    const bool hasSound = !soundName.isEmpty();
    const bool hasDelay = delayMinutes > 0;
    if (hasSound && hasDelay)
        return soundName + QStringLiteral(" • ") + delayName(delayMinutes, english);
    if (hasSound)
        return soundName;
    if (hasDelay)
        return pick("Delay", "Задержка", english) + QLatin1Char(' ') +
               delayName(delayMinutes, english);
    return pick("Not set", "Не установлено", english);
}

// The time is formatted in the zone it carries, without conversion to local time.
QString RecordRules::alarmValue(bool enabled, const QDateTime& time, bool english) {
    return enabled ? time.toString(QStringLiteral("HH:mm")) : pick("Off", "Выключен", english);
}

// A delay of 0 or less counts as none, so a sound with such a delay gets the warning.
QVariantMap RecordRules::sleepSoundNote(bool hasSound, int delayMinutes, bool english) {
    const QString n = QString::number(delayMinutes);
    if (hasSound && delayMinutes > 0)
        return {{"icon", "info.circle"},
                {"text", english ? QStringLiteral("Sound will play for ") + n +
                                       QStringLiteral(" min while you fall asleep, then fade out "
                                                      "and recording will start automatically.")
                                 : QStringLiteral("Звук будет воспроизводиться ") + n +
                                       QStringLiteral(" мин, пока вы засыпаете, затем плавно "
                                                      "затихнет и запись начнётся автоматически.")}};
    if (hasSound)
        return {{"icon", "exclamationmark.triangle.fill"},
                {"text", pick("Sounds and snore recording cannot work at the same time — sounds "
                              "interfere with the microphone. Set a falling asleep time so the "
                              "sound turns off before recording.",
                              "Звуки и запись храпа не могут работать одновременно — звуки мешают "
                              "микрофону. Установите время засыпания, чтобы звук выключился перед "
                              "записью.",
                              english)}};
    if (delayMinutes > 0)
        return {{"icon", "timer"},
                {"text", english ? QStringLiteral("Recording will start after ") + n +
                                       QStringLiteral(" min delay.")
                                 : QStringLiteral("Запись начнётся через ") + n +
                                       QStringLiteral(" мин.")}};
    return {};
}

// The cause is found by English fragments of the error text, in lower case. Rewording those errors
// at their source sends them to the last branch, which shows the error as it came, untranslated.
QString RecordRules::startFailure(const QString& error, bool english) {
    const QString lower = error.toLower();
    QString reason;
    if (lower.contains(QLatin1String("no audio input device")))
        reason = pick("No microphone was found. Connect one and try again.",
                      "Микрофон не найден. Подключите микрофон и попробуйте снова.", english);
    else if (lower.contains(QLatin1String("busy")) || lower.contains(QLatin1String("cannot be opened")))
        reason = pick("The microphone is busy in another program. Close it and try again.",
                      "Микрофон занят другой программой. Закройте её и попробуйте снова.", english);
    else
        reason = error;
    return pick("The night could not start: ", "Ночь не удалось начать: ", english) + reason;
}

// "disk full" with 2 lost clips during the night reads "This night is not being saved (2 clips
// lost): disk full". The problem is appended rather than passed through arg, so a % in it stays as
// it is, and the full stop is added only when no problem follows.
QString RecordRules::storageWarning(const QString& problem, int lostClips, bool english, bool finished) {
    if (problem.isEmpty() && lostClips <= 0)
        return {};
    QString text = finished ? pick("Part of this night could not be saved",
                                   "Часть этой ночи не удалось сохранить", english)
                            : pick("This night is not being saved", "Эта ночь не сохраняется", english);
    if (lostClips > 0)
        text += english ? QStringLiteral(" (%1 clips lost)").arg(lostClips)
                        : QStringLiteral(" (потеряно записей: %1)").arg(lostClips);
    return problem.isEmpty() ? text + QLatin1Char('.') : text + QStringLiteral(": ") + problem;
}

// Follows the system's locale, not the app's language, so the clock style may differ from the
// surrounding text.
QString RecordRules::timeOfDay(const QDateTime& now) {
    return QLocale::system().toString(now.time(), QLocale::ShortFormat);
}
