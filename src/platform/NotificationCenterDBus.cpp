/*
 * Finds out whether the desktop's notification service can be reached on the session bus and sends
 * it Notify calls without waiting for the answer. show() returns true once the call is on its way;
 * an error reply comes later, in the watcher's handler, and goes to the console instead of the
 * caller.
 */
#include "platform/NotificationCenterDBus.h"
#include "platform/ConsoleLine.h"
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
} // namespace

bool DBusNotificationDelivery::isAvailable() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    if (bus.interface()->isServiceRegistered(kService).value())
        return true;
    // A service that is not running still counts if the bus can start it, which happens when the
    // first call reaches it.
    return bus.interface()->activatableServiceNames().value().contains(kService);
}

bool DBusNotificationDelivery::show(const QString& identifier, const QString& title,
                                    const QString& body, QString* error) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        if (error)
            *error = bus.lastError().message();
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, "Notify");
    // app name, replaces id, icon, summary, body, actions, hints (default sound), timeout
    call << QCoreApplication::applicationName() << 0u << QString() << title << body
         << QStringList() << QVariantMap{} << -1;
    // The watcher has to outlive this function, so it has no parent and deletes itself after the
    // reply or error. The identifier is captured by value because the caller's string may be gone
    // by then.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [identifier](QDBusPendingCallWatcher* w) {
                         const QDBusPendingReply<uint> reply = *w;
                         if (reply.isError())
                             writeConsoleLine(QStringLiteral("Notification \"%1\" not shown: %2")
                                                  .arg(identifier, reply.error().message()));
                         w->deleteLater();
                     });
    return true;
}
