/*
 * Keeps pending requests in a map by identifier, each with one scheduler timer, and mirrors them
 * to a JSON store. Loading the store and add() both arm timers. A due timer leads to fire(), which
 * re-arms or drops the entry, saves, then hands the request to the delivery backend and emits
 * delivered(). An entry must be disarmed before it is removed or replaced, since its timer finds
 * it only by identifier. An empty store path turns loading and saving off.
 */
#include "platform/NotificationCenter.h"
#include "models/AppPaths.h"
#include "platform/ConsoleLine.h"
#include "platform/NotificationCenterDBus.h"
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSaveFile>

namespace {
bool isValidTrigger(int hour, int minute) {
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60;
}

// The fire date is stored in UTC, so it names the same moment if the time zone changes between
// runs.
QJsonObject toJson(const NotificationRequest& r, const QDateTime& fireDate) {
    return {{"identifier", r.identifier}, {"title", r.title},   {"body", r.body},
            {"hour", r.hour},             {"minute", r.minute}, {"repeats", r.repeats},
            {"fireDate", fireDate.toUTC().toString(Qt::ISODate)}};
}

// A missing hour or minute becomes -1, which isValidTrigger() rejects, so load() drops the entry
// instead of ringing at midnight.
NotificationRequest requestFromJson(const QJsonObject& o) {
    return {o.value("identifier").toString(), o.value("title").toString(),
            o.value("body").toString(),       o.value("hour").toInt(-1),
            o.value("minute").toInt(-1),      o.value("repeats").toBool()};
}
} // namespace

namespace {
// The moment the clock shows hour:minute on that day. Where the spring change skips that time,
// the moment as long after noon the day before as it would have been: just past the jump (02:30
// becomes 03:30), not an invalid time, which would ring at once.
QDateTime atClockTime(QDate day, int hour, int minute) {
    const QDateTime exact(day, QTime(hour, minute));
    if (exact.isValid())
        return exact;
    // For 02:30 this adds 14.5 hours to the previous noon; with one hour skipped in between, the
    // clock then shows 03:30.
    return QDateTime(day.addDays(-1), QTime(12, 0)).addSecs(qint64(12 + hour) * 3600 + minute * 60);
}
} // namespace

// The comparison is strict: asked at exactly 22:00:00 for 22:00, it returns tomorrow. Tomorrow is
// found by calendar day rather than by adding 24 hours, so the clock time holds across a
// daylight-saving change.
QDateTime nextCalendarOccurrence(int hour, int minute, const QDateTime& after) {
    const QDateTime local = after.toLocalTime();
    const QDateTime today = atClockTime(local.date(), hour, minute);
    return today > local ? today : atClockTime(local.date().addDays(1), hour, minute);
}

NotificationCenter::NotificationCenter(QString storePath, Scheduler& scheduler,
                                       std::unique_ptr<NotificationDelivery> delivery,
                                       QObject* parent)
    : QObject(parent), storePath_(std::move(storePath)), scheduler_(scheduler),
      delivery_(std::move(delivery)) {
    load();
}

NotificationCenter::~NotificationCenter() {
    for (auto& [id, pending] : pending_)
        disarm(pending);
}

NotificationCenter& NotificationCenter::shared() {
    // Allocated once and never deleted, so no destructor runs during static teardown at exit.
    static auto* instance = [] {
        const QString dir = documentsDirectory();
        const QString path = dir.isEmpty() ? QString() : QDir(dir).filePath(kStoreFileName);
        return new NotificationCenter(path, Scheduler::system(),
                                      std::make_unique<DBusNotificationDelivery>());
    }();
    return *instance;
}

bool NotificationCenter::requestAuthorization(QString* error) {
    if (delivery_ && delivery_->isAvailable())
        return true;
    if (error)
        *error = QStringLiteral("No desktop notification service is available");
    return false;
}

// The time is checked first, so an invalid request leaves a pending one with the same identifier
// untouched.
void NotificationCenter::add(const NotificationRequest& request) {
    if (!isValidTrigger(request.hour, request.minute)) {
        writeConsoleLine(QStringLiteral("Notification not scheduled, invalid time %1:%2 for %3")
                             .arg(request.hour)
                             .arg(request.minute)
                             .arg(request.identifier));
        return;
    }
    if (auto it = pending_.find(request.identifier); it != pending_.end()) {
        // Without this the old timer would still run and fire the new request at the old time.
        disarm(it->second);
        pending_.erase(it);
    }
    Pending& pending = pending_[request.identifier];
    pending.request = request;
    pending.fireDate = nextCalendarOccurrence(request.hour, request.minute, scheduler_.now());
    arm(pending);
    save();
}

void NotificationCenter::removePendingNotificationRequests(const QStringList& identifiers) {
    bool changed = false;
    for (const QString& id : identifiers) {
        if (auto it = pending_.find(id); it != pending_.end()) {
            disarm(it->second);
            pending_.erase(it);
            changed = true;
        }
    }
    // One save covers the whole list, and unknown identifiers alone cause no write.
    if (changed)
        save();
}

QList<NotificationRequest> NotificationCenter::pendingRequests() const {
    QList<NotificationRequest> requests;
    for (const auto& [id, pending] : pending_)
        requests.append(pending.request);
    return requests;
}

std::optional<QDateTime> NotificationCenter::nextFireDate(const QString& identifier) const {
    const auto it = pending_.find(identifier);
    if (it == pending_.end())
        return std::nullopt;
    return it->second.fireDate;
}

// Overwrites the timer id without cancelling, so the entry must have no live timer here. The
// callback captures the identifier, not the entry, which may be gone by then; the QPointer covers
// the centre itself being destroyed.
void NotificationCenter::arm(Pending& pending) {
    const double delay = double(scheduler_.now().msecsTo(pending.fireDate)) / 1000.0;
    QPointer<NotificationCenter> self(this);
    const QString id = pending.request.identifier;
    pending.timer = scheduler_.schedule(delay, [self, id] {
        if (self)
            self->fire(id);
    });
}

// Zero means no timer is armed, so a second call does nothing.
void NotificationCenter::disarm(Pending& pending) {
    if (pending.timer != 0)
        scheduler_.cancel(pending.timer);
    pending.timer = 0;
}

void NotificationCenter::fire(const QString& identifier) {
    const auto it = pending_.find(identifier);
    if (it == pending_.end())
        return;
    // A copy, because the erase below destroys the entry while deliver() still needs the request.
    const NotificationRequest request = it->second.request;
    if (request.repeats) {
        // Counts from the due moment, not from now: a timer that ran a few milliseconds before
        // 22:00 would otherwise get the same 22:00 again and ring twice.
        it->second.fireDate = nextCalendarOccurrence(request.hour, request.minute,
                                                     it->second.fireDate);
        arm(it->second);
    } else {
        pending_.erase(it);
    }
    // The map and the store are settled before delivery, so a slot on delivered() can add or
    // remove requests, even this one.
    save();
    deliver(request);
}

// Success is judged by the error text, not by the result of show(). The signal is emitted in
// either case.
void NotificationCenter::deliver(const NotificationRequest& request) {
    QString error;
    if (!delivery_ || !delivery_->isAvailable())
        error = QStringLiteral("no notification service");
    else
        delivery_->show(request.identifier, request.title, request.body, &error);
    if (!error.isEmpty())
        writeConsoleLine(QStringLiteral("Notification \"%1\" not shown (%2): %3")
                             .arg(request.identifier, error, request.title));
    emit delivered(request.identifier);
}

// Requests missed while the app was not running: a one-off is dropped (it would come hours late),
// a repeating one is armed for its next occurrence.
void NotificationCenter::load() {
    if (storePath_.isEmpty())
        return;
    QFile file(storePath_);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // An unreadable document or a missing key yields an empty array, so nothing is loaded and the
    // file is not rewritten.
    const QJsonArray entries = QJsonDocument::fromJson(file.readAll()).object().value("requests").toArray();
    const QDateTime now = scheduler_.now();
    bool changed = false;
    for (const QJsonValue& value : entries) {
        const QJsonObject object = value.toObject();
        const NotificationRequest request = requestFromJson(object);
        QDateTime fireDate = QDateTime::fromString(object.value("fireDate").toString(), Qt::ISODate);
        // A one-off due exactly now counts as missed too.
        if (request.identifier.isEmpty() || !isValidTrigger(request.hour, request.minute) ||
            (!request.repeats && (!fireDate.isValid() || fireDate <= now))) {
            changed = true;
            continue;
        }
        // Only repeating requests reach this with a missing or past date. A future date is kept as
        // stored.
        if (!fireDate.isValid() || fireDate <= now) {
            fireDate = nextCalendarOccurrence(request.hour, request.minute, now);
            changed = true;
        }
        Pending& pending = pending_[request.identifier];
        pending.request = request;
        pending.fireDate = fireDate;
        arm(pending);
    }
    if (changed)
        save();
}

void NotificationCenter::save() const {
    if (storePath_.isEmpty())
        return;
    QJsonArray entries;
    for (const auto& [id, pending] : pending_)
        entries.append(toJson(pending.request, pending.fireDate));
    // QSaveFile replaces the store only on commit(), so a failed write leaves the previous file
    // intact.
    QSaveFile file(storePath_);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QJsonDocument(QJsonObject{{"requests", entries}}).toJson()) < 0 ||
        !file.commit())
        writeConsoleLine(QStringLiteral("Pending notifications not saved: ") + file.errorString());
}
