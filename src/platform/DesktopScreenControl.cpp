/*
 * Keeps a clamped brightness value for its listeners and switches the desktop's idle inhibition on
 * and off over the session bus. The non-zero cookie from Inhibit is both the handle needed for the
 * release and the record of the current state, so repeated calls with the same wish send nothing.
 * The destructor releases an inhibition that is still held.
 */
#include "platform/DesktopScreenControl.h"
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <algorithm>

namespace {
constexpr const char* kService = "org.freedesktop.ScreenSaver";
constexpr const char* kPath = "/org/freedesktop/ScreenSaver";

QDBusInterface screenSaver() {
    return QDBusInterface(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kService),
                          QDBusConnection::sessionBus());
}
} // namespace

DesktopScreenControl::DesktopScreenControl(QObject* parent) : QObject(parent) {}

DesktopScreenControl::~DesktopScreenControl() { setIdleTimerDisabled(false); }

void DesktopScreenControl::setBrightness(double value) {
    const double clamped = std::clamp(value, 0.0, 1.0);
    if (clamped == brightness_)
        return;
    brightness_ = clamped;
    emit brightnessChanged();
}

void DesktopScreenControl::setIdleTimerDisabled(bool disabled) {
    if (disabled == (cookie_ != 0) || !QDBusConnection::sessionBus().isConnected())
        return;
    auto bus = screenSaver();
    if (!bus.isValid())
        return;
    if (disabled) {
        const QDBusReply<quint32> reply =
            bus.call(QStringLiteral("Inhibit"), QStringLiteral("Dormivox"),
                     QStringLiteral("Recording a night"));
        // An error reply leaves 0, which reads as not inhibiting, so the next call with true asks
        // the service again.
        cookie_ = reply.isValid() ? reply.value() : 0;
    } else {
        bus.call(QStringLiteral("UnInhibit"), cookie_);
        cookie_ = 0;
    }
}
