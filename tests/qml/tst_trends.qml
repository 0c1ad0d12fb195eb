import QtQuick
import QtTest
import Dormivox
import DormivoxTest

// The trends tab: the empty view, the period picker, the summary cards with the change, the
// charts and the effect sections, over analysed and inserted nights.
Item {
    id: stage
    width: 390
    height: 844

TestCase {
    id: test
    name: "Trends"
    when: windowShown

    Component { id: trendsScreen; TrendsScreen { width: 390; height: 760 } }

    function init() {
        TestHooks.resetSettings()
        TestHooks.deleteAllNights()
    }

    function findByName(root, name) {
        if (!root)
            return null
        if (root.objectName === name)
            return root
        // data also holds popups and menus, which are not child items.
        const kids = root.data || root.children || []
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
        return Math.abs(x.r - y.r) < 0.004 && Math.abs(x.g - y.g) < 0.004
                && Math.abs(x.b - y.b) < 0.004 && Math.abs(x.a - y.a) < 0.004
    }
    function open() {
        const screen = createTemporaryObject(trendsScreen, stage)
        waitForRendering(screen)
        return screen
    }
    function value(screen, card) {
        return findByName(findByName(screen, card), "summaryValue").text
    }

    function test_nightsOnlyOlderThanTheMonthShowTheEmptyView() {
        TestHooks.insertNight(31, 7, 30, 95, 4)
        TestHooks.insertNight(45, 7, 30, 95, 4)
        const screen = open()
        verify(findByName(screen, "trendsEmpty").visible)
        verify(!findByName(screen, "trendsContent").visible)
        verify(!findByName(screen, "period_3").visible)
    }

    function test_periodPickerRecomputes() {
        AppSettings.appLanguage = "en"
        TestHooks.insertNight(2, 7, 30, 95)
        TestHooks.insertNight(60, 7, 30, 95)
        const screen = open()
        const chart = findByName(screen, "snoreChart")
        compare(chart.pointCount, 1)
        const allTime = findByName(screen, "period_3")
        mouseClick(allTime)
        tryCompare(chart, "pointCount", 2)
        const week = findByName(screen, "period_0")
        mouseClick(week)
        tryCompare(chart, "pointCount", 1)
        // From the keyboard: the chosen period is the Tab stop and the arrows choose beside it.
        verify(week.key.activeFocusOnTab)
        verify(!allTime.key.activeFocusOnTab)
        week.key.forceActiveFocus(Qt.TabFocusReason)
        for (let i = 0; i < 4; ++i)
            keyClick(Qt.Key_Right) // the last press stays on "All time"
        tryCompare(chart, "pointCount", 2)
        verify(allTime.key.activeFocus)
        keyClick(Qt.Key_Left)
        verify(findByName(screen, "period_2").key.activeFocus)
    }

    // More nights than the chart has pixel columns: the line is drawn as what it covers in each
    // column. Scores alternate 20 and 80 at less than a pixel apart, so every column of the plot
    // is covered from 80 down to 20 without a gap, and nothing outside.
    function test_longPeriodLineCoversEveryColumn() {
        for (let day = 1; day <= 500; ++day)
            TestHooks.insertNight(day, 7, day % 2 ? 20 : 80, 95)
        const screen = open()
        mouseClick(findByName(screen, "period_3"))
        const chart = findByName(screen, "snoreChart")
        tryCompare(chart, "pointCount", 500)
        // Scores 20 and 80 on an axis up to 100; the plot leaves 4 px above and 16 below.
        const plotHeight = chart.height - 20, plotBottom = chart.height - 16
        const top = plotBottom - plotHeight * 0.8, bottom = plotBottom - plotHeight * 0.2
        const plotRight = chart.width - 30 // the y labels' column
        let image = null
        // grabImage(chart) misplaces items inside a Flickable; the screen's picture is cut instead.
        const at = chart.mapToItem(screen, 0, 0)
        const lineRows = (image, x) => {
            let rows = []
            for (let y = 0; y < chart.height; ++y)
                if (sameColor(image.pixel(at.x + x, at.y + y), chart.color))
                    rows.push(y)
            return rows
        }
        tryVerify(() => { image = grabImage(screen); return lineRows(image, plotRight / 2).length > 10 })
        for (let x = 3; x < plotRight - 3; ++x) {
            const rows = lineRows(image, x)
            verify(rows.length > 0, "no line in column " + x)
            const first = rows[0], last = rows[rows.length - 1]
            verify(first >= top - 4 && first <= top + 2 && last >= bottom - 2 && last <= bottom + 4,
                   "column " + x + " covers " + first + ".." + last)
            compare(rows.length, last - first + 1, "a gap in column " + x)
        }
    }

    // A curve through a peak between nights of 0 must not swing below the axis.
    function test_smoothLineStaysAboveTheAxis() {
        const scores = [0, 0, 60, 0, 0]
        for (let i = 0; i < scores.length; ++i)
            TestHooks.insertNight(scores.length - i, 7, scores[i], 95)
        const screen = open()
        const chart = findByName(screen, "snoreChart")
        tryCompare(chart, "pointCount", scores.length)
        const plotBottom = chart.height - 16
        const at = chart.mapToItem(screen, 0, 0)
        let image = null
        tryVerify(() => { image = grabImage(screen); return image.width > 0 })
        let lowest = -1
        for (let x = 0; x < chart.width - 30; ++x)
            for (let y = 0; y < chart.height; ++y)
                if (sameColor(image.pixel(at.x + x, at.y + y), chart.color))
                    lowest = Math.max(lowest, y)
        verify(lowest > 0, "no line drawn")
        // The dots on the axis reach 2.5 px below it, the line's half width 1 px.
        verify(lowest <= plotBottom + 3, "the line reaches " + (lowest - plotBottom) + " px below the axis")
    }

    function test_exactlyOneAnalysedNight() {
        const id = TestHooks.analyzeNight(1, 2, 7, 0.3, ["alcohol"], ["mouthTape"])
        verify(id !== "")
        const screen = open()
        verify(findByName(screen, "trendsContent").visible)
        for (const card of ["snoreCard", "breathCard", "ratingCard"])
            verify(findByName(screen, card).visible)
        verify(/^\d+$/.test(value(screen, "snoreCard")), value(screen, "snoreCard"))
        verify(/^\d+%$/.test(value(screen, "breathCard")), value(screen, "breathCard"))
        compare(findByName(screen, "changeText").text, "0%")
        compare(findByName(screen, "changeArrow").name, "arrow.up.right")
        verify(sameColor(findByName(screen, "changeText").color, Theme.systemColor("red")))
        compare(findByName(screen, "snoreChart").pointCount, 1)
        compare(findByName(screen, "breathChart").pointCount, 1)
        verify(!findByName(screen, "factorSection").visible)
        verify(!findByName(screen, "remedySection").visible)
    }

    function test_ratingLessPeriodShowsZeroAndAnEmptyQualityChart() {
        TestHooks.insertNight(1, 7, 30, 95)
        TestHooks.insertNight(2, 7, 50, 80)
        const screen = open()
        compare(value(screen, "ratingCard"), "0.0")
        compare(findByName(screen, "ratingChart").pointCount, 0)
        compare(value(screen, "snoreCard"), "40")
        compare(value(screen, "breathCard"), "88%")
    }

    function test_falling_scoreShowsAGreenDownArrow() {
        TestHooks.insertNight(3, 7, 40, 95, 5)
        TestHooks.insertNight(2, 7, 20, 95, 2)
        const screen = open()
        compare(findByName(screen, "changeText").text, "25%")
        compare(findByName(screen, "changeArrow").name, "arrow.down.right")
        verify(sameColor(findByName(screen, "changeText").color, Theme.systemColor("green")))
        compare(value(screen, "ratingCard"), "3.5")
        compare(findByName(screen, "ratingChart").pointCount, 2)
    }

    function test_effectRows() {
        // alcohol: with 20, 20; without 20, 20 → +0% in green. mouthTape: with 10, 10 → −50%.
        TestHooks.insertNight(1, 7, 20, 95, -1, "", ["alcohol"], ["mouthTape"])
        TestHooks.insertNight(2, 7, 20, 95, -1, "", ["alcohol"], ["mouthTape"])
        TestHooks.insertNight(3, 7, 30, 95)
        TestHooks.insertNight(4, 7, 10, 95)
        const screen = open()
        const factors = findByName(screen, "factorSection")
        verify(factors.visible)
        const factorRow = findByName(factors, "effectRow_0")
        compare(findByName(factorRow, "effectChange").text, "+0%")
        verify(sameColor(findByName(factorRow, "effectChange").color, Theme.systemColor("green")))
        compare(findByName(factorRow, "effectCount").text, "2 ночей")
        const remedyRow = findByName(findByName(screen, "remedySection"), "effectRow_0")
        compare(findByName(remedyRow, "effectChange").text, "+0%")
        AppSettings.appLanguage = "en"
        // The rows are made again in the new language.
        compare(findByName(findByName(factors, "effectRow_0"), "effectCount").text, "2 nights")
    }

    function test_worseEffectIsRed() {
        TestHooks.insertNight(1, 7, 30, 95, -1, "", ["alcohol"])
        TestHooks.insertNight(2, 7, 30, 95, -1, "", ["alcohol"])
        TestHooks.insertNight(3, 7, 20, 95)
        TestHooks.insertNight(4, 7, 20, 95)
        const screen = open()
        const change = findByName(findByName(screen, "factorSection"), "effectChange")
        compare(change.text, "+50%")
        verify(sameColor(change.color, Theme.systemColor("red")))
        verify(!findByName(screen, "remedySection").visible)
    }
}
}
