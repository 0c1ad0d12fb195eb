#pragma once
// What the onboarding's "Allow" asks for on the desktop. Notifications: our notification centre
// grants them when a desktop notification service answers (asked on a worker, since the D-Bus
// round trips may take a while). Microphone: Linux has no recording permission to ask for, so the
// question becomes whether an audio input device exists; the answer is kept for the record screen.
#include <QObject>
#include <QQmlEngine>
#include <QVariant>

class Permissions : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Permissions)
    QML_ELEMENT
    QML_SINGLETON
    /// How many times the permissions were asked for in this run.
    Q_PROPERTY(int requestCount READ requestCount NOTIFY changed FINAL)
    /// The notification answer: undefined until it arrives, then true or false.
    Q_PROPERTY(QVariant notificationsGranted READ notificationsGranted NOTIFY changed FINAL)
    /// An audio input device was present at the last check (undefined before any check).
    Q_PROPERTY(QVariant microphoneAvailable READ microphoneAvailable NOTIFY changed FINAL)
public:
    explicit Permissions(QObject* parent = nullptr);

    /// Asks for notifications and looks for a microphone; the answers arrive in the properties.
    Q_INVOKABLE void requestAll();
    /// Looks for an audio input device now and keeps the answer.
    Q_INVOKABLE bool checkMicrophone();

    int requestCount() const { return requestCount_; }
    QVariant notificationsGranted() const { return notificationsGranted_; }
    QVariant microphoneAvailable() const { return microphoneAvailable_; }

signals:
    void changed();

private:
    int requestCount_ = 0;
    QVariant notificationsGranted_;
    QVariant microphoneAvailable_;
};
