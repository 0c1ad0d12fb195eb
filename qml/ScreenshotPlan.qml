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
    // Back to the preparation face without storing a night: a running capture is paused first,
    // so neither the dimming nor a save follows.
    function idleNight() {
        if (shownResults) {
            shownResults.destroy()
            shownResults = null
        }
        if (RecordViewModel.sessionStateName === "recording")
            RecordViewModel.pauseSession()
        RecordViewModel.resetSession()
    }
    // The record tab with tonight's choices made and no sheet open.
    function recordWithChoices(window) {
        idleNight()
        window.showTab(0)
        const screen = window.content.screen(0)
        for (const sheet of [screen.factorsSheet, screen.factorsSheet.addSheet,
                             screen.soundscapeSheet, screen.alarmSheet])
            sheet.close()
        RecordViewModel.selectedFactorIDs = ["alcohol", "overate"]
        RecordViewModel.selectedRemedyIDs = ["side_sleep"]
        RecordViewModel.selectedSoundscape = "rain"
        RecordViewModel.sleepDelay = 20
        RecordViewModel.alarmEnabled = true
        return screen
    }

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
            idleNight()
            window.showTab(0)
        } },
        { name: "history", prepare: function(window) { plan.historyShot(window, false) } },
        { name: "history-calendar", prepare: function(window) { plan.historyShot(window, true) } },
        { name: "history-night", prepare: function(window) {
            plan.historyShot(window, false)
            store.fetchSessions()
            window.content.screen(1).openNight(store.sessions[0].id)
            return 500
        } },
        { name: "trends", prepare: function(window) {
            window.content.screen(1).closeNight()
            window.showTab(2)
        } },
        { name: "learn", prepare: function(window) { window.showTab(3) } },
        { name: "article", prepare: function(window) {
            window.content.screen(3).articleSheet.show(LearnContent.articles[3])
        } },
        { name: "settings", prepare: function(window) {
            window.content.screen(3).articleSheet.close()
            window.showTab(4)
            window.content.screen(4).showForm()
            window.content.screen(4).scrollForm(0)
        } },
        { name: "settings-storage", prepare: function(window) {
            AppSettings.reminderEnabled = true // its time steppers are the widest row of the form
            window.content.screen(4).scrollForm(0.4)
        } },
        { name: "settings-data", prepare: function(window) {
            window.content.screen(4).scrollForm(1)
        } },
        { name: "audio-files", prepare: function(window) {
            const screen = window.content.screen(4)
            screen.showAudioFiles()
            const browser = screen.stack.currentItem.browser
            browser.loadingChanged.connect(function() {
                if (!browser.loading && browser.sessions.length > 0 && browser.expandedSession === "")
                    browser.toggleExpanded(browser.sessions[0].id)
            })
            return 900
        } },
        { name: "logs", prepare: function(window) {
            const screen = window.content.screen(4)
            screen.showForm()
            screen.showLogs()
            return 900
        } },
        { name: "results-snoring", prepare: function(window) { return plan.showResults(window, true) } },
        { name: "results-quiet", prepare: function(window) { return plan.showResults(window, false) } },
        { name: "results-breathflow", prepare: function(window) {
            plan.showResults(window, true)
            if (shownResults)
                scrollLater.start() // once the new screen's sections have their heights
            return 900
        } },
        { name: "record-choices", prepare: function(window) { recordWithChoices(window) } },
        { name: "record-factors", prepare: function(window) {
            recordWithChoices(window).factorsSheet.open()
            return 600
        } },
        { name: "record-add-factor", prepare: function(window) {
            const sheet = recordWithChoices(window).factorsSheet
            sheet.open()
            sheet.addSheet.openFor(false)
            sheet.addSheet.name = Texts.t("Late coffee", "Поздний кофе")
            sheet.addSheet.selectedIcon = "cup.and.saucer.fill"
            return 600
        } },
        { name: "record-sleep-sounds", prepare: function(window) {
            recordWithChoices(window).soundscapeSheet.open()
            return 600
        } },
        { name: "record-alarm", prepare: function(window) {
            recordWithChoices(window).alarmSheet.open()
            return 600
        } },
        { name: "record-countdown", prepare: function(window) {
            recordWithChoices(window)
            RecordViewModel.alarmEnabled = false
            RecordViewModel.startSession()
        } },
        { name: "record-recording", prepare: function(window) {
            RecordViewModel.skipToRecording()
            return 3000
        } },
        { name: "record-paused", prepare: function(window) {
            RecordViewModel.pauseSession()
        } }
    ]

    // A night's results over the window, the night with the highest or lowest Snore Score; it
    // goes away when the next shot changes the language or theme.
    property Component resultsSheet: Component {
        SessionDetailView {
            id: sheet
            z: 100
            Connections { target: AppSettings; function onChanged() { sheet.destroy() } }
        }
    }
    property var shownResults: null
    function findItem(item, name) {
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findItem(item.children[i], name)
            if (found)
                return found
        }
        return null
    }
    property Timer scrollLater: Timer {
        interval: 400
        onTriggered: if (plan.shownResults) plan.scrollResultsTo("breathFlowGauge")
    }
    /// Scrolls the shown results so that the named part is near the top.
    function scrollResultsTo(name) {
        const scroller = findItem(shownResults, "resultsScroller")
        const part = findItem(scroller, name)
        scroller.contentY = Math.min(part.mapToItem(scroller.contentItem, 0, 0).y - 40,
                                     scroller.contentHeight - scroller.height)
    }
    function showResults(window, snoring) {
        if (shownResults)
            shownResults.destroy()
        store.fetchSessions()
        const nights = store.sessions.slice().sort((a, b) => a.snoreScore - b.snoreScore)
        if (nights.length === 0)
            return 0
        const night = snoring ? nights[nights.length - 1] : nights[0]
        shownResults = resultsSheet.createObject(window.contentItem, {
            sessionId: night.id, width: window.width, height: window.height })
        return 500
    }
}
