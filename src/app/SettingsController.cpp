/*
 * Answers the settings screen mostly by reading the shared AppSettings afresh and formatting the
 * value, so the getters cache no text and the signals merely tell QML to read again. The object
 * itself keeps the last measured storage figure, the clean-up flag and the token of the newest
 * measurement. Measuring and folder removal go through runOffMainThread, whose second function
 * receives the controller and updates that state. A finished clean-up starts a new measurement, so
 * the figure follows the deletion.
 */
#include "app/SettingsController.h"
#include "app/AppContext.h"
#include "app/OffMainThread.h"
#include "models/AppLogger.h"
#include "models/AppSettings.h"
#include "models/Localization.h"
#include "models/RecordEnums.h"
#include "models/SettingsEnums.h"
#include "services/AlarmService.h"
#include "services/HealthKitService.h"
#include "services/SessionAudioStorage.h"
#include "viewmodels/SettingsFormat.h"
#include "viewmodels/StorageCleanup.h"
#include <QFile>
#include <QSysInfo>

namespace {
// Megabytes in picker order. 0 is the unlimited choice, and showStorageBar() relies on it being
// below 1.
constexpr int kStorageLimits[] = {500, 1024, 2048, 3072, 4096, 5120, 0};

AppSettings& settings() { return AppSettings::shared(); }

// Builds one picker list in allCases() order. Enum cannot be deduced from the arguments, so
// callers name it.
template <typename Enum, typename Extra> QVariantList choices(Extra extra) {
    QVariantList list;
    for (Enum value : allCases<Enum>()) {
        QVariantMap entry{{QStringLiteral("value"), rawValue(value)},
                          {QStringLiteral("name"), localizedName(value)}};
        // Runs before the append, which copies the map: keys added to entry later would not reach
        // the list.
        extra(value, entry);
        list.append(entry);
    }
    return list;
}
} // namespace

SettingsController::SettingsController(QObject* parent) : QObject(parent) {
    connect(&settings(), &AppSettings::languageChanged, this, &SettingsController::textsChanged);
    connect(&settings(), &AppSettings::changed, this, [this] {
        emit textsChanged();
        emit storageChanged(); // the limit may have changed
    });
}

SettingsController::~SettingsController() = default;

QString SettingsController::formattedStorageUsed() const {
    return SettingsFormat::storageUsed(storageUsedMB_);
}
// With the unlimited setting (0) there is nothing to measure against, so the bar is hidden; from
// 500 MB up it shows.
bool SettingsController::showStorageBar() const { return settings().storageLimitMB() >= 1; }
double SettingsController::storageFraction() const {
    return SettingsFormat::storageFraction(storageUsedMB_, settings().storageLimitMB());
}
bool SettingsController::storageNearLimit() const {
    return SettingsFormat::storageNearLimit(storageUsedMB_, settings().storageLimitMB());
}
bool SettingsController::storageAlmostFull() const {
    return SettingsFormat::storageAlmostFull(storageUsedMB_, settings().storageLimitMB());
}

QVariantList SettingsController::storageLimits() const {
    QVariantList list;
    for (int mb : kStorageLimits)
        list.append(QVariantMap{{QStringLiteral("value"), mb},
                                {QStringLiteral("label"), SettingsFormat::storageLimitLabel(mb)}});
    return list;
}

bool SettingsController::hasBmi() const { return settings().bmi().has_value(); }
QString SettingsController::formattedBmi() const {
    // The optional is dereferenced only after hasBmi() has found a value; without one the text is
    // empty.
    return hasBmi() ? SettingsFormat::bmi(*settings().bmi()) : QString();
}
// The bound is inclusive: 25.0 is overweight, 24.9 is not. A missing index counts as 0 and so
// gives false.
bool SettingsController::overweight() const { return settings().bmi().value_or(0) >= 25.0; }
QString SettingsController::bmiCategory() const { return settings().bmiCategory(); }

QString SettingsController::sensitivityName() const {
    // The setting holds a raw value; one that matches no level is shown as medium instead of
    // failing.
    return localizedName(enumFromRaw<SensitivityLevel>(settings().sensitivityLevel())
                             .value_or(SensitivityLevel::medium));
}

QString SettingsController::dimDelayText() const {
    return SettingsFormat::dimDelay(settings().screenDimDelay());
}

QVariantList SettingsController::recordingModes() const {
    // The map arrives by reference, so the description joins the value and name already in it.
    return choices<RecordingMode>([](RecordingMode mode, QVariantMap& entry) {
        entry.insert(QStringLiteral("description"), description(mode));
    });
}
QVariantList SettingsController::themes() const {
    return choices<AppTheme>([](AppTheme, QVariantMap&) {});
}
QVariantList SettingsController::skins() const {
    return choices<ColorSkin>([](ColorSkin, QVariantMap&) {});
}

// Looked up on each call, so a service installed in the current AppContext takes precedence over
// the shared one as soon as it is there.
HealthKitService& SettingsController::health() const {
    HealthKitService* installed = AppContext::current().health;
    return installed ? *installed : HealthKitService::shared();
}
bool SettingsController::healthAvailable() const { return health().isHealthDataAvailable(); }

// "Debian" and "12" on Debian 12; the kernel's name and version where the distribution is unknown.
QString SettingsController::osName() {
    QString name = QSysInfo::productType();
    if (name.isEmpty() || name == QLatin1String("unknown"))
        name = QSysInfo::kernelType();
    // The kernel type can be empty too, and name[0] needs at least one character.
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

// Decided separately from osName(): a distribution with a known name but no version is shown with
// its own name and the kernel's version.
QString SettingsController::osVersion() {
    const QString version = QSysInfo::productVersion();
    return version.isEmpty() || version == QLatin1String("unknown") ? QSysInfo::kernelVersion()
                                                                    : version;
}

// Walking a large audio tree takes longer than a frame: the figure is measured on a worker and
// posted back; a newer request makes older answers stale.
void SettingsController::refreshStorage() {
    // The token's address is what counts, not the 0 in it. Of two quick calls the second replaces
    // measureToken_, so the first answer compares unequal and is dropped. The pending callback
    // shares ownership of its token, which keeps that address from being reused by a newer
    // request.
    auto token = std::make_shared<int>(0);
    measureToken_ = token;
    // The worker's function captures nothing and creates its own storage object, so it touches no
    // member of the controller.
    runOffMainThread(this, [] { return SessionAudioStorage(AppLogger::shared()).storageUsedMB(); },
                     [token](SettingsController* self, double mb) {
                         if (self->measureToken_ == token)
                             self->setStorageUsed(mb);
                     });
}

void SettingsController::setStorageUsed(double mb) {
    storageUsedMB_ = mb;
    emit storageChanged();
}

// The store is the main thread's and its part is quick; removing the folders of months of nights
// is not, so a worker does it from copies of the paths alone and the figure is measured after.
void SettingsController::cleanupOldAudio() {
    if (cleaningUp_)
        return; // the clean-up under way covers this press too
    ModelContext* context = AppContext::current().mainContext;
    // Detaching the clip records happens here, on the calling thread, before any folder goes; the
    // worker later needs just the returned nights.
    const auto nights = context ? detachOldAudio(*context) : std::nullopt;
    const auto root = SessionAudioStorage(AppLogger::shared()).sessionAudioDirectory();
    // Without a store, a list of nights or an audio directory no worker starts and
    // oldAudioDeleted() is not emitted; the figure is still refreshed. A list that is present but
    // empty goes on and reports 0 nights.
    if (!nights || !root) {
        refreshStorage();
        return;
    }
    // Set before the worker starts, so that a second press meets the check at the top.
    setCleaningUp(true);
    runOffMainThread(this,
                     [root = *root, nights = *nights] {
                         SessionAudioStorage::deleteSessionFolders(root, nights);
                         return int(nights.size());
                     },
                     [](SettingsController* self, int count) {
                         // The flag is cleared before the signal, so a handler of
                         // oldAudioDeleted() may start another clean-up. Measuring comes last,
                         // when the folders have been dealt with.
                         self->setCleaningUp(false);
                         emit self->oldAudioDeleted(count);
                         self->refreshStorage();
                     });
}

void SettingsController::setCleaningUp(bool running) {
    cleaningUp_ = running;
    emit cleaningUpChanged();
}

void SettingsController::setReminderEnabled(bool enabled) {
    settings().setReminderEnabled(enabled);
    if (!enabled) {
        AlarmService::cancelReminder();
        return;
    }
    // Permission is requested before scheduling. The time comes from the settings, so switching
    // the reminder on again brings back the hour and minute last chosen.
    AlarmService::requestNotificationPermission();
    AlarmService::scheduleReminder(settings().reminderHour(), settings().reminderMinute());
}

void SettingsController::setReminderTime(int hour, int minute) {
    // Storing the time as well as scheduling it lets a later setReminderEnabled(true) use the same
    // one.
    settings().setReminderHour(hour);
    settings().setReminderMinute(minute);
    AlarmService::scheduleReminder(hour, minute);
}

bool SettingsController::enableHealth() {
    const bool granted = health().requestAuthorization();
    // The answer is stored either way, so a refusal also overwrites a setting that was on before.
    settings().setHealthKitEnabled(granted);
    return granted;
}

QString SettingsController::healthError() const {
    return localized("Apple Health access not granted. Open Settings → Health → Data Access → "
                     "Dormivox and enable permissions.",
                     "Доступ к Apple Health не предоставлен. Откройте Настройки → Здоровье → "
                     "Доступ к данным → Дормивокс и включите разрешения.");
}

QString SettingsController::readme() {
    QFile file(QStringLiteral(":/dormivox/README.md"));
    // Read from the Qt resources compiled into the program; if the resource cannot be opened the
    // text is empty.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
