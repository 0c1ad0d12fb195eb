/*
 * Keeps named preferences in a QSettings store, gives typed access to them and derives a few
 * values from them. A getter made by the macros goes through a typed reader to value(), which
 * looks in pending_ before store_. A setter goes through write(), which stores and syncs at once
 * or, after deferWrites() has created the timer, parks the change in pending_ and restarts that
 * timer. Parked changes reach the store through flush(), run by the timer, the destructor or a
 * direct call. Change signals follow the update, so a slot that reads back sees the new value.
 */
#include "models/AppSettings.h"
#include "models/Localization.h"
#include <QCoreApplication>
#include <cmath>

AppSettings::AppSettings(std::unique_ptr<QSettings> store, QObject* parent)
    : QObject(parent), store_(std::move(store)) {}

AppSettings::~AppSettings() { flush(); }

void AppSettings::deferWrites(int delayMs) {
    // A second call keeps the timer and its connection and changes the delay alone; connecting
    // again would run flush() twice per timeout.
    if (!flushTimer_) {
        flushTimer_ = new QTimer(this);
        flushTimer_->setSingleShot(true);
        connect(flushTimer_, &QTimer::timeout, this, &AppSettings::flush);
    }
    flushTimer_->setInterval(delayMs);
}

void AppSettings::flush() {
    // After a direct flush() the timer may still fire; it then finds nothing held and skips the
    // sync.
    if (pending_.isEmpty())
        return;
    for (auto it = pending_.cbegin(); it != pending_.cend(); ++it)
        store_->setValue(it.key(), it.value());
    pending_.clear();
    store_->sync();
}

QVariant AppSettings::value(const char* key) const {
    const QString name = QLatin1String(key);
    const auto held = pending_.constFind(name);
    return held != pending_.cend() ? *held : store_->value(name);
}

AppSettings& AppSettings::shared() {
    // Never deleted, so the destructor's flush() does not run for this instance: changes still
    // held at quit need an explicit flush().
    static AppSettings* instance = new AppSettings(std::make_unique<QSettings>(
        QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Dormivox"),
        QStringLiteral("Dormivox")));
    return *instance;
}

// The INI backend keeps every value as text across restarts, so a value "of the right type" is
// one whose text converts exactly.
int AppSettings::readInt(const char* key, int fallback) const {
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
        return v.toInt();
    bool ok = false;
    // The whole text must be an integer: "20" gives 20, while "20.5" or an empty text leaves ok
    // false and gives the fallback.
    const int parsed = v.typeId() == QMetaType::QString ? v.toString().toInt(&ok) : 0;
    return ok ? parsed : fallback;
}

double AppSettings::readDouble(const char* key, double fallback) const {
    const QVariant v = value(key);
    bool ok = false;
    double parsed = 0;
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int ||
        v.typeId() == QMetaType::LongLong) {
        parsed = v.toDouble(&ok);
    } else if (v.typeId() == QMetaType::QString) {
        parsed = v.toString().toDouble(&ok);
    }
    return ok && std::isfinite(parsed) ? parsed : fallback;
}

bool AppSettings::readBool(const char* key, bool fallback) const {
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // Exact, case-sensitive match: "1" or "True" reads as the fallback, not as true.
    if (v.typeId() == QMetaType::QString) {
        const QString text = v.toString();
        if (text == QLatin1String("true"))
            return true;
        if (text == QLatin1String("false"))
            return false;
    }
    return fallback;
}

QString AppSettings::readString(const char* key, const QString& fallback) const {
    const QVariant v = value(key);
    return v.typeId() == QMetaType::QString ? v.toString() : fallback;
}

void AppSettings::write(const char* key, const QVariant& value) {
    if (flushTimer_) {
        // QSettings would sync at the next turn of the event loop: the change waits here instead.
        pending_.insert(QLatin1String(key), value);
        // start() on a running timer begins the delay again, and insert() replaces the key's
        // earlier value, so a burst on one key costs one store write.
        flushTimer_->start();
    } else {
        store_->setValue(QLatin1String(key), value);
        store_->sync();
    }
    emit valueChanged(QLatin1String(key));
    if (qstrcmp(key, "appLanguage") == 0)
        emit languageChanged();
    emit changed();
}

// #name turns the getter's name into the stored key, so renaming a setting abandons the value
// users already have under the old name.
#define DV_INT(name, Setter, def)                                                                  \
    int AppSettings::name() const { return readInt(#name, def); }                                  \
    void AppSettings::Setter(int value) { write(#name, value); }
#define DV_DOUBLE(name, Setter, def)                                                               \
    double AppSettings::name() const { return readDouble(#name, def); }                            \
    void AppSettings::Setter(double value) { write(#name, value); }
#define DV_BOOL(name, Setter, def)                                                                 \
    bool AppSettings::name() const { return readBool(#name, def); }                                \
    void AppSettings::Setter(bool value) { write(#name, value); }
#define DV_STRING(name, Setter, def)                                                               \
    QString AppSettings::name() const { return readString(#name, QStringLiteral(def)); }           \
    void AppSettings::Setter(QString value) { write(#name, value); }

DV_STRING(recordingMode, setRecordingMode, "Snore Episodes")
DV_INT(samplesCount, setSamplesCount, 20)
DV_INT(sensitivityLevel, setSensitivityLevel, 3)
DV_INT(storageLimitMB, setStorageLimitMB, 2048)
DV_BOOL(reminderEnabled, setReminderEnabled, false)
DV_INT(reminderHour, setReminderHour, 22)
DV_INT(reminderMinute, setReminderMinute, 0)
DV_BOOL(healthKitEnabled, setHealthKitEnabled, false)
DV_STRING(appTheme, setAppTheme, "System")
DV_BOOL(hasCompletedOnboarding, setHasCompletedOnboarding, false)
DV_INT(sleepDelay, setSleepDelay, 0)
DV_BOOL(alarmEnabled, setAlarmEnabled, false)
DV_INT(alarmHour, setAlarmHour, 7)
DV_INT(alarmMinute, setAlarmMinute, 0)
DV_STRING(alarmSoundName, setAlarmSoundName, "alarm1")
DV_STRING(selectedSoundscape, setSelectedSoundscape, "")
DV_DOUBLE(userWeight, setUserWeight, 0.0)
DV_DOUBLE(userHeight, setUserHeight, 0.0)
DV_INT(screenDimDelay, setScreenDimDelay, 10)
DV_BOOL(disclaimerEnabled, setDisclaimerEnabled, true)
DV_DOUBLE(alarmVolume, setAlarmVolume, 0.2)
DV_BOOL(alarmGradualIncrease, setAlarmGradualIncrease, true)
DV_DOUBLE(soundscapeVolume, setSoundscapeVolume, 0.1)
DV_STRING(colorSkin, setColorSkin, "Dreamy Sky")
DV_STRING(appLanguage, setAppLanguage, "ru")

std::optional<double> AppSettings::bmi() const {
    const double weight = userWeight();
    const double height = userHeight();
    // Written as a negated "both positive" so that the 0.0 defaults, meaning not entered, never
    // reach the division.
    if (!(weight > 0 && height > 0))
        return std::nullopt;
    // kg × 10,000 ÷ cm²: the same quotient without dividing the height by 100 first, whose
    // rounding put 81 kg at 180 cm just under 25 (shown as "25.0" yet rated "Normal").
    return weight * 10000 / (height * height);
}

QVariant AppSettings::bmiVariant() const {
    const auto value = bmi();
    return value ? QVariant(*value) : QVariant();
}

QString AppSettings::bmiCategory() const {
    const QString language = appLanguage();
    const auto text = [&language](const char* english, const char* russian) {
        return localized(english, russian, language);
    };
    const auto value = bmi();
    // The bounds below are checked upwards and belong to the upper class: 81 kg at 180 cm gives
    // 810000 / 32400 = 25, which fails "< 25" and is rated "Overweight".
    if (!value)
        return text("Not set", "Не указано");
    if (*value < 18.5)
        return text("Underweight", "Недостаточный вес");
    if (*value < 25)
        return text("Normal", "Норма");
    if (*value < 30)
        return text("Overweight", "Избыточный вес");
    if (*value < 35)
        return text("Obesity class I", "Ожирение I степени");
    if (*value < 40)
        return text("Obesity class II", "Ожирение II степени");
    return text("Obesity class III", "Ожирение III степени");
}

QDateTime AppSettings::reminderTime() const {
    const QTime time(reminderHour(), reminderMinute());
    // The stored numbers may be out of range, for example hour 24, which makes the QTime invalid;
    // the current moment is returned instead.
    if (!time.isValid())
        return QDateTime::currentDateTime();
    return QDateTime(QDate::currentDate(), time);
}

void AppSettings::setReminderTime(const QDateTime& time) {
    // The stored hour and minute are local clock time, so a UTC input is converted first. An
    // invalid input stores 22:00, the same as the two defaults.
    const QTime local = time.toLocalTime().time();
    setReminderHour(local.isValid() ? local.hour() : 22);
    setReminderMinute(local.isValid() ? local.minute() : 0);
}
