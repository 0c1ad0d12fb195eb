#pragma once
// Screen brightness (0…1) and the keep-awake switch, as the night controller uses them.
class ScreenControl {
public:
    virtual ~ScreenControl() = default;
    virtual double brightness() const = 0;
    virtual void setBrightness(double value) = 0;
    /// While set, the machine neither locks nor blanks the screen by itself.
    virtual void setIdleTimerDisabled(bool disabled) = 0;
};
