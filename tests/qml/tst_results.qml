import QtQuick
import QtTest
import Dormivox
import DormivoxTest

// A night's results as a person meets them, over nights analysed from generated recordings.
Item {
    id: stage
    width: 390
    height: 3200

TestCase {
    id: test
    name: "Results"
    when: windowShown

    Component { id: detail; SessionDetailView { width: 390; height: 3200 } }

    property string snoringNight

    function initTestCase() {
        snoringNight = TestHooks.seedAnalysedNight(4, 0.6, 7)
        verify(snoringNight !== "")
    }
    function init() {
        TestHooks.resetSettings()
        AppSettings.appLanguage = "en"
        TestHooks.resetPlayers()
    }

    function findByName(root, name) {
        if (!root)
            return null
        if (root.objectName === name)
            return root
        const kids = root.children || []
        for (let i = 0; i < kids.length; ++i) {
            const found = findByName(kids[i], name)
            if (found)
                return found
        }
        if (root.contentItem && root.contentItem !== root)
            return findByName(root.contentItem, name)
        return null
    }
    function sameColor(a, b) {
        const x = Qt.color(a), y = Qt.color(b)
        return Math.abs(x.r - y.r) < 0.004 && Math.abs(x.g - y.g) < 0.004 && Math.abs(x.b - y.b) < 0.004
    }
    function open(id, afterNight) {
        return createTemporaryObject(detail, stage, { sessionId: id, openedAfterNight: afterNight || false })
    }
    function freshNight(seed) {
        const id = TestHooks.seedAnalysedNight(1, 0.6, seed)
        verify(id !== "")
        return id
    }
    function seconds(hhmmss) {
        const p = hhmmss.split(":").map(Number)
        return p[0] * 3600 + p[1] * 60 + p[2]
    }

    function test_closeButton_data() {
        return [ { tag: "from history", afterNight: false }, { tag: "after a night", afterNight: true } ]
    }
    function test_closeButton(data) {
        const view = open(snoringNight, data.afterNight)
        const close = findByName(view, "closeButton")
        compare(close.visible, data.afterNight)
        if (!data.afterNight)
            return
        const spy = createTemporaryQmlObject("import QtTest; SignalSpy {}", test)
        spy.target = view
        spy.signalName = "closed"
        mouseClick(close)
        compare(spy.count, 1)
    }

    function test_headerWithAndWithoutEnd() {
        const id = freshNight(11)
        let view = open(id)
        verify(findByName(view, "endTime").visible)
        compare(findByName(view, "startTime").text, "23:10")
        compare(findByName(view, "duration").text, "0h 01min")
        view.destroy()
        TestHooks.setNightValue(id, "endDate", null)
        view = open(id)
        verify(!findByName(view, "endTime").visible)
        compare(findByName(view, "startTime").text, "23:10")
        compare(findByName(view, "duration").text, "--:--")
    }

    function test_clipCount_data() {
        return [ { tag: "no clips", count: 0 }, { tag: "one clip", count: 1 } ]
    }
    function test_clipCount(data) {
        const id = freshNight(21 + data.count)
        TestHooks.setNightValue(id, "clipCount", data.count)
        const view = open(id)
        compare(findByName(view, "noSamples").visible, data.count === 0)
        compare(findByName(view, "audioPlayer").visible, data.count > 0)
        if (data.count === 1) {
            verify(!findByName(view, "previousButton").enabled)
            verify(!findByName(view, "nextButton").enabled)
            compare(findByName(view, "clipPosition").text, "1 / 1")
        }
    }

    function test_bdi_data() {
        return [ { tag: "12 is not elevated", bdi: 12, elevated: false, text: "BDI: 12.0/hr" },
                 { tag: "12.1 is elevated", bdi: 12.1, elevated: true, text: "BDI: 12.1/hr" } ]
    }
    function test_bdi(data) {
        const id = freshNight(31)
        TestHooks.setNightValue(id, "bdi", data.bdi)
        const view = open(id)
        const text = findByName(view, "bdiText")
        compare(text.text, data.text)
        verify(sameColor(text.color, data.elevated ? Theme.systemColor("red") : Theme.text))
        compare(findByName(view, "bdiElevated").visible, data.elevated)
    }

    function test_breathFlow_data() {
        // The ring rounds as the rest of the screen does: a half to the even neighbour.
        return [ { tag: "90 is stable", score: 90, verdict: "Stable", shown: "90" },
                 { tag: "89.9 is not", score: 89.9, verdict: "Unstable", shown: "90" },
                 { tag: "62.5", score: 62.5, verdict: "Unstable", shown: "62" },
                 { tag: "63.5", score: 63.5, verdict: "Unstable", shown: "64" } ]
    }
    function test_breathFlow(data) {
        const id = freshNight(41)
        TestHooks.setNightValue(id, "breathFlowScore", data.score)
        const view = open(id)
        compare(findByName(view, "breathFlowVerdict").text, data.verdict)
        compare(findByName(view, "gaugeValue").text, data.shown)
    }

    function test_factorChips_data() {
        return [ { tag: "only custom", ids: ["6F1C2A8E-0000-4000-8000-000000000001"], chips: 0 },
                 { tag: "built-in and custom", ids: ["alcohol", "6F1C2A8E-0000-4000-8000-000000000001"], chips: 1 } ]
    }
    function test_factorChips(data) {
        const id = freshNight(51)
        TestHooks.setNightValue(id, "factorIDs", data.ids)
        const view = open(id)
        const card = findByName(view, "factorsCard")
        verify(card.visible)
        let chips = 0
        const flow = card.children[0].children[1]
        for (let i = 0; i < flow.children.length; ++i)
            if (flow.children[i].name !== undefined)
                ++chips
        compare(chips, data.chips)
        verify(!findByName(view, "remediesCard").visible)
    }

    function test_tapOnChartPlaysTheNearestSegmentsClip() {
        const view = open(snoringNight)
        const chart = findByName(view, "snoreChart")
        verify(chart.plottedCount > 0)
        verify(!findByName(view, "selectionLine").visible)
        const clips = findByName(view, "audioPlayer").viewModel.sortedAudioSamples
        const clipNear = (t) => clips.some((c) => Math.abs(c.timestamp - t) < 30)
        // Taps across the night: each selects a bar, until one lands within 30 s of a clip.
        let nearClip = false
        for (let f = 0.05; f < 1 && !nearClip; f += 0.05) {
            mouseClick(chart, chart.xForTime(f * 240), chart.height / 2)
            verify(chart.hasSelection)
            verify(Math.abs(chart.selectedStartTime - f * 240) < 30)
            nearClip = clipNear(chart.selectedStartTime)
        }
        verify(nearClip)
        // The clip is decoded off the main thread: it plays once its player is ready.
        tryCompare(findByName(view, "playButton"), "symbol", "pause.circle.fill")
        compare(TestHooks.unnamedControls(view), [], "every control is named for a screen reader")
        verify(findByName(view, "selectionLine").visible)
        // The selected bar stands over the chart where its segment starts, in its level's colour.
        const bar = findByName(view, "selectedBar")
        verify(bar.visible && bar.height > 0)
        verify(Math.abs(bar.x - chart.xForTime(chart.selectedStartTime)) < 1, bar.x)
        verify(sameColor(bar.color, chart.selectedLevelColor))
        compare(TestHooks.playedFiles().length, 1)
        const played = seconds(findByName(view, "clipTimestamp").text)
        verify(Math.abs(played - chart.selectedStartTime) < 31, played + " vs " + chart.selectedStartTime)
    }

    function test_silentNightChartIgnoresTaps() {
        const id = freshNight(61)
        TestHooks.setNightValue(id, "silent", true)
        const view = open(id)
        const chart = findByName(view, "snoreChart")
        compare(chart.plottedCount, 0)
        mouseClick(chart, chart.width / 2, chart.height / 2)
        verify(!chart.hasSelection)
        verify(!findByName(view, "selectedBar").visible)
        compare(TestHooks.playedFiles().length, 0)
    }

    function test_notSnoringChangesTheScoreShown() {
        const id = freshNight(71)
        const view = open(id)
        const score = findByName(view, "largeScore")
        const before = score.text
        const position = findByName(view, "clipPosition").text
        mouseClick(findByName(view, "notSnoringButton"))
        verify(score.text !== before, "score stayed " + before)
        verify(findByName(view, "clipPosition").text !== position)
    }

    function test_textsFollowTheLanguageAtOnce() {
        const view = open(snoringNight)
        const rate = findByName(view, "breathingRate")
        verify(rate.text.endsWith(" br/min"))
        AppSettings.appLanguage = "ru"
        verify(rate.text.endsWith(" вд/мин"))
        compare(findByName(view, "screenTitle").text, "Результаты сессии")
        verify(findByName(view, "nightDate").text.endsWith(" г."))
    }

    function test_starsSetTheRating() {
        const id = freshNight(81)
        const view = open(id)
        const stars = findByName(view, "restRating")
        mouseClick(findByName(stars, "star4"))
        compare(stars.rating, 4)
        compare(findByName(stars, "star4").name, "star.fill")
        compare(findByName(stars, "star5").name, "star")
        // From the keyboard: the rated star is the row's Tab stop, the arrows move, Space rates.
        verify(findByName(stars, "star4").key.activeFocusOnTab)
        verify(!findByName(stars, "star5").key.activeFocusOnTab)
        findByName(stars, "star4").key.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Right)
        keyClick(Qt.Key_Space)
        compare(stars.rating, 5)
        keyClick(Qt.Key_Left)
        keyClick(Qt.Key_Left)
        keyClick(Qt.Key_Return)
        compare(stars.rating, 3)
    }
}
}
