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
        { name: "settings", prepare: function(window) { window.showTab(4) } },
        { name: "results-snoring", prepare: function(window) { return showResults(window, true) } },
        { name: "results-quiet", prepare: function(window) { return showResults(window, false) } }
    ]

    // A night's results over the window, the night with the highest or lowest Snore Score; it
    // goes away when the next shot changes the language or theme.
    property HistoryViewModel history: HistoryViewModel {}
    property Component resultsSheet: Component {
        SessionDetailView {
            id: sheet
            z: 100
            Connections { target: AppSettings; function onChanged() { sheet.destroy() } }
        }
    }
    property var shownResults: null
    function showResults(window, snoring) {
        if (shownResults)
            shownResults.destroy()
        history.fetchSessions()
        const nights = history.sessions.slice().sort((a, b) => a.snoreScore - b.snoreScore)
        if (nights.length === 0)
            return 0
        const night = snoring ? nights[nights.length - 1] : nights[0]
        shownResults = resultsSheet.createObject(window.contentItem, {
            sessionId: night.id, width: window.width, height: window.height })
        return 500
    }
}
