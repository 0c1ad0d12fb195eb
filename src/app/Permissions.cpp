/*
 * The two answers arrive at different speeds. The microphone check finishes inside the call, while
 * the notification question may block, so it waits on a pool thread and its answer is queued to
 * the main thread, where the value is stored and announced.
 */
#include "app/Permissions.h"
#include "platform/NotificationCenter.h"
#include "services/AlarmService.h"
#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QPointer>
#include <QThreadPool>

Permissions::Permissions(QObject* parent) : QObject(parent) {}

void Permissions::requestAll() {
    ++requestCount_;
    checkMicrophone();
    // The centre is made here, on the main thread it belongs to; the worker only asks it.
    NotificationCenter* center = &NotificationCenter::shared();
    QPointer<Permissions> self(this);
    QThreadPool::globalInstance()->start([self, center] {
        const bool granted = AlarmService::requestNotificationPermission(*center);
        QMetaObject::invokeMethod(
            qApp,
            [self, granted] {
                // Tested on the main thread, since the object may have been destroyed while the
                // worker waited.
                if (!self)
                    return;
                self->notificationsGranted_ = granted;
                emit self->changed();
            },
            Qt::QueuedConnection);
    });
}

bool Permissions::checkMicrophone() {
    const bool available = !QMediaDevices::audioInputs().isEmpty();
    microphoneAvailable_ = available;
    emit changed();
    return available;
}
