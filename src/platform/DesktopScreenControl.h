#pragma once
// The screen as the night controller sees it on a desktop: a brightness value (0…1) that the app's
// black overlay shows, and keep-awake through the session's screensaver-inhibit call over D-Bus.
// Where no screensaver service answers, keep-awake does nothing and nothing fails.
#include "platform/ScreenControl.h"
#include <QObject>

class DesktopScreenControl : public QObject, public ScreenControl {
    Q_OBJECT
    Q_PROPERTY(double brightness READ brightness NOTIFY brightnessChanged FINAL)
public:
    explicit DesktopScreenControl(QObject* parent = nullptr);
    ~DesktopScreenControl() override;

    double brightness() const override { return brightness_; }
    void setBrightness(double value) override;
    void setIdleTimerDisabled(bool disabled) override;
    bool isInhibiting() const { return cookie_ != 0; }

signals:
    void brightnessChanged();

private:
    double brightness_ = 1.0;
    quint32 cookie_ = 0;
};
