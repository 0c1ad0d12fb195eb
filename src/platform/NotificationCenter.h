#pragma once
// The app's local notifications: requests with a daily calendar trigger (hour and minute), kept on
// disk so they survive a restart, and shown through a delivery backend (the desktop notification
// service) when due while the app runs. A repeating request is re-armed for the next day.
#include "platform/Scheduler.h"
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>

struct NotificationRequest {
    QString identifier;
    QString title;
    QString body;
    int hour = 0;   ///< 0…23, local time
    int minute = 0; ///< 0…59
    bool repeats = false;
    bool operator==(const NotificationRequest&) const = default;
};

/// Shows a notification to the user; the desktop service in the app, a fake in tests.
class NotificationDelivery {
public:
    virtual ~NotificationDelivery() = default;
    /// True when a notification service answers.
    virtual bool isAvailable() = 0;
    /// Hands the notification to the service; false with *error when it cannot be handed over.
    virtual bool show(const QString& identifier, const QString& title, const QString& body,
                      QString* error) = 0;
};

class NotificationCenter : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NotificationCenter)

public:
    /// storePath is the JSON file of pending requests (empty: kept in memory only).
    NotificationCenter(QString storePath, Scheduler& scheduler,
                       std::unique_ptr<NotificationDelivery> delivery, QObject* parent = nullptr);
    ~NotificationCenter() override;

    /// The app's centre over documentsDirectory(), the system scheduler and the desktop service.
    static NotificationCenter& shared();
    static constexpr const char* kStoreFileName = "pending_notifications.json";

    /// Granted exactly when a notification service answers; otherwise false with *error set.
    bool requestAuthorization(QString* error = nullptr);
    /// Adds a request, replacing a pending one with the same identifier. An invalid hour or minute
    /// is ignored with a console line.
    void add(const NotificationRequest& request);
    void removePendingNotificationRequests(const QStringList& identifiers);

    QList<NotificationRequest> pendingRequests() const;
    /// When the pending request with this identifier is next due.
    std::optional<QDateTime> nextFireDate(const QString& identifier) const;

signals:
    /// A request came due and was handed to the delivery backend (or logged when none answers).
    void delivered(const QString& identifier);

private:
    struct Pending {
        NotificationRequest request;
        QDateTime fireDate;
        Scheduler::TimerId timer = 0;
    };

    void arm(Pending& pending);
    void disarm(Pending& pending);
    void fire(const QString& identifier);
    void deliver(const NotificationRequest& request);
    void load();
    void save() const;

    QString storePath_;
    Scheduler& scheduler_;
    std::unique_ptr<NotificationDelivery> delivery_;
    std::map<QString, Pending> pending_;
};

/// The next moment strictly after `after` at hour:minute:00 local time (today or tomorrow).
QDateTime nextCalendarOccurrence(int hour, int minute, const QDateTime& after);
