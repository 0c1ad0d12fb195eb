/*
 * Writes each shown notification to a list owned by the test, so the records remain readable after
 * the backend is destroyed.
 */
#pragma once
// A notification backend that records what it is asked to show.
#include "platform/NotificationCenter.h"
#include <QList>

struct ShownNotification {
    QString identifier, title, body;
};

class FakeNotificationDelivery final : public NotificationDelivery {
public:
    // The list must outlive this object. The available flag is only reported: show() appends and
    // succeeds whatever its value.
    explicit FakeNotificationDelivery(QList<ShownNotification>* shown, bool available = true)
        : shown_(shown), available_(available) {}
    bool isAvailable() override { return available_; }
    bool show(const QString& identifier, const QString& title, const QString& body,
              QString*) override {
        shown_->append({identifier, title, body});
        return true;
    }

private:
    QList<ShownNotification>* shown_;
    bool available_;
};
