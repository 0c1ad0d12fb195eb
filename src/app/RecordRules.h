#pragma once
// The rules behind the record screen's small views and texts: meter bar colours, waveform bar
// geometry, the stop swipe's travel and threshold, the three cards' values, the sleep-sound note
// and the messages of a night that cannot start or is not being saved. Pure functions; QML passes
// `Texts.english` so a binding is evaluated again when the language changes.
#include <QDateTime>
#include <QObject>
#include <QQmlEngine>
#include <QVariantMap>

class RecordRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    /// "green" for i ÷ count < 0.5, "yellow" below 0.75, "red" otherwise.
    Q_INVOKABLE static QString vuBarColorName(int index, int barCount);
    /// Bar i is lit (fully opaque) when level ≥ i ÷ count; otherwise it is drawn at 0.15.
    Q_INVOKABLE static bool vuBarLit(int index, int barCount, double level);

    /// Width in points of one sample's slot: max(W ÷ max(n, 1), 1).
    Q_INVOKABLE static double waveformSlotWidth(int sampleCount, double width);
    /// A bar fills its slot but one point: max(slot − 1, 1).
    Q_INVOKABLE static double waveformBarWidth(int sampleCount, double width);
    /// max(max(H, 0) × max(sample, 0), 2); a NaN sample counts as 0.
    Q_INVOKABLE static double waveformBarHeight(double sample, double height);

    /// The status dot's scale `seconds` into its pulse: from 1 to 0.6 and back, each way eased in
    /// and out over 0.8 s.
    Q_INVOKABLE static double statusDotScale(double seconds);

    /// How far the thumb can move: trackWidth − thumbSize − 8.
    Q_INVOKABLE static double swipeTravel(double trackWidth, double thumbSize);
    /// A release at this offset stops the night.
    Q_INVOKABLE static bool swipeCompletes(double offset, double travel, double threshold);

    /// "3 selected" / "3 выбрано".
    Q_INVOKABLE static QString factorsValue(int selectedCount, bool english);
    /// The sleep-sounds card: name • delay, name, "Delay" + delay, or "Not set".
    Q_INVOKABLE static QString sleepSoundsValue(const QString& soundName, int delayMinutes,
                                                bool english);
    /// "HH:mm" of the alarm time while the alarm is on, else "Off".
    Q_INVOKABLE static QString alarmValue(bool enabled, const QDateTime& time, bool english);
    /// A fall-asleep delay's name: "None" or "N min".
    Q_INVOKABLE static QString delayName(int minutes, bool english);
    /// The note under the delay choice: {icon, text}; empty when neither a sound nor a delay.
    Q_INVOKABLE static QVariantMap sleepSoundNote(bool hasSound, int delayMinutes, bool english);

    /// What the record screen says when capture refused to start, from the capture's error.
    Q_INVOKABLE static QString startFailure(const QString& error, bool english);
    /// What the recording face says while the night is not being saved, or, `finished`, what
    /// the night's results say of it afterwards; empty when nothing failed.
    Q_INVOKABLE static QString storageWarning(const QString& problem, int lostClips, bool english,
                                              bool finished = false);
    /// The time of day in the platform's short time style.
    Q_INVOKABLE static QString timeOfDay(const QDateTime& now);
};
