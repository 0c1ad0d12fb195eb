#pragma once
// Delivery through the desktop notification service (org.freedesktop.Notifications on the session
// bus). The call is asynchronous so a slow service never blocks the main thread.
#include "platform/NotificationCenter.h"

class DBusNotificationDelivery final : public NotificationDelivery {
public:
    bool isAvailable() override;
    bool show(const QString& identifier, const QString& title, const QString& body,
              QString* error) override;
};
