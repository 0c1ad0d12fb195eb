import QtQuick
import Dormivox

// The pictures scripts/screenshots renders: each shot puts the window (Main.qml) into a state;
// prepare() may return how many milliseconds the state needs to settle.
QtObject {
    readonly property var shots: [
        { name: "onboarding", prepare: function(window) {
            AppSettings.hasCompletedOnboarding = false
        } },
        { name: "record", prepare: function(window) {
            AppSettings.hasCompletedOnboarding = true
            window.showTab(0)
        } },
        { name: "history", prepare: function(window) { window.showTab(1) } },
        { name: "trends", prepare: function(window) { window.showTab(2) } },
        { name: "learn", prepare: function(window) { window.showTab(3) } },
        { name: "settings", prepare: function(window) { window.showTab(4) } }
    ]
}
