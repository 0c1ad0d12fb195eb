import QtQuick
import Dormivox

// The pictures scripts/screenshots renders: each shot puts the window (Main.qml) into a state;
// prepare() may return how many milliseconds the state needs to settle. Over an empty store
// (scripts/screenshots runs the app a second time on an empty data folder) only the shots of
// empty screens are taken.
QtObject {
    id: plan
    property HistoryViewModel store: HistoryViewModel { Component.onCompleted: fetchSessions() }
    readonly property var shots: store.sessionCount === 0 ? emptyShots : filledShots

    function historyShot(window, calendar) {
        window.showTab(1)
        window.content.screen(1).viewModel.showCalendarView = calendar
    }

    readonly property var emptyShots: [
        { name: "history-empty", prepare: function(window) {
            AppSettings.hasCompletedOnboarding = true
            window.showTab(1)
        } },
        { name: "trends-empty", prepare: function(window) {
            AppSettings.hasCompletedOnboarding = true
            window.showTab(2)
        } }
    ]
    function onboardingPage(window, page) {
        AppSettings.hasCompletedOnboarding = false
        window.content.onboardingView.currentPage = page
        return 600
    }
    readonly property var filledShots: [
        { name: "onboarding", prepare: function(window) { return plan.onboardingPage(window, 0) } },
        { name: "onboarding-how", prepare: function(window) { return plan.onboardingPage(window, 1) } },
        { name: "onboarding-permissions", prepare: function(window) { return plan.onboardingPage(window, 2) } },
        { name: "onboarding-body", prepare: function(window) {
            const wait = plan.onboardingPage(window, 3)
            window.content.onboardingView.heightText = "180"
            window.content.onboardingView.weightText = "81"
            return wait
        } },
        { name: "onboarding-disclaimer", prepare: function(window) { return plan.onboardingPage(window, 4) } },
        { name: "record", prepare: function(window) {
            AppSettings.hasCompletedOnboarding = true
            window.showTab(0)
        } },
        { name: "history", prepare: function(window) { plan.historyShot(window, false) } },
        { name: "history-calendar", prepare: function(window) { plan.historyShot(window, true) } },
        { name: "trends", prepare: function(window) { window.showTab(2) } },
        { name: "learn", prepare: function(window) { window.showTab(3) } },
        { name: "settings", prepare: function(window) { window.showTab(4) } }
    ]
}
