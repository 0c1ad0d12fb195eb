import QtQuick
import QtTest
import Dormivox
import DormivoxTest

// The history tab over stored nights: empty and searched lists, order, rows, the calendar, the
// detail sheet and the deletion question, by mouse, touch and keyboard.
Item {
    id: stage
    width: 390
    height: 844

TestCase {
    id: test
    name: "History"
    when: windowShown

    Component { id: historyScreen; HistoryScreen { width: 390; height: 760 } }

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
        const screen = createTemporaryObject(historyScreen, stage)
        waitForRendering(screen)
        return screen
    }
    function list(screen) { return findByName(screen, "historyList") }
    function row(screen, i) {
        const view = list(screen)
        view.positionViewAtIndex(i, ListView.Contain)
        return findByName(view, "nightRow_" + i)
    }
    function type(text) {
        for (let i = 0; i < text.length; ++i)
            keyClick(text[i])
    }

    function test_noNightsShowsEmptyViewWithoutSearch() {
        const screen = open()
        verify(findByName(screen, "historyEmpty").visible)
        verify(!findByName(screen, "historySearch").visible)
        verify(!list(screen).visible)
    }

    function test_searchWithoutMatchKeepsTheSearchField() {
        TestHooks.insertNight(1, 7, 30, 95, 4, "cough at night")
        TestHooks.insertNight(2, 7, 10, 95)
        const screen = open()
        compare(list(screen).count, 2)
        const search = findByName(screen, "historySearch")
        mouseClick(search)
        type("COUGH")
        tryCompare(list(screen), "count", 1)
        type("zz")
        tryCompare(list(screen), "count", 0)
        verify(search.visible)
        verify(!findByName(screen, "historyEmpty").visible)
    }

    function test_ctrlFFocusesSearch() {
        TestHooks.insertNight(1, 7, 30, 95)
        const screen = open()
        const search = findByName(screen, "historySearch")
        verify(!search.activeFocus)
        keySequence(StandardKey.Find)
        verify(search.activeFocus)
    }

    function test_sortItemNamesTheOrderItSwitchesTo() {
        AppSettings.appLanguage = "en"
        TestHooks.insertNight(1, 7, 10, 95)
        TestHooks.insertNight(2, 7, 80, 95)
        const screen = open()
        const menu = findByName(screen, "historyMenu")
        mouseClick(findByName(screen, "historyMenuButton"))
        tryVerify(() => menu.opened)
        const item = findByName(menu.contentItem, "sortItem")
        compare(item.text, "By score")
        compare(row(screen, 0).scoreText, "10")
        mouseClick(item)
        tryCompare(row(screen, 0), "scoreText", "80")
        compare(item.text, "By date")
        AppSettings.appLanguage = "ru"
        compare(item.text, "По дате")
    }

    function test_rowShowsScoresAndStarsOnlyWhenRated_data() {
        return [
            { tag: "rated, stable breath", rating: 3, breath: 90, score: 101, stars: true, scoreColor: "red", breathColor: "green" },
            { tag: "unrated, just below 90", rating: -1, breath: 89.6, score: 24.6, stars: false, scoreColor: "green", breathColor: "orange" },
            { tag: "rated zero", rating: 0, breath: 50, score: 49, stars: true, scoreColor: "yellow", breathColor: "orange" }
        ]
    }
    function test_rowShowsScoresAndStarsOnlyWhenRated(data) {
        TestHooks.insertNight(1, 7.5, data.score, data.breath, data.rating)
        const screen = open()
        const r = row(screen, 0)
        compare(findByName(r, "nightStars").visible, data.stars)
        const score = findByName(r, "nightScore")
        compare(score.text, Math.round(data.score).toString())
        verify(sameColor(score.color, Theme.systemColor(data.scoreColor)))
        const breath = findByName(r, "nightBreath")
        compare(breath.text, "BF " + Math.round(data.breath) + "%")
        verify(sameColor(breath.color, Theme.systemColor(data.breathColor)))
        compare(findByName(r, "nightDuration").text, "7ч 30мин")
        AppSettings.appLanguage = "en"
        compare(findByName(r, "nightDuration").text, "7h 30min")
    }

    function test_monthSectionsAreCapitalisedRussianTitles() {
        AppSettings.appLanguage = "en"
        TestHooks.insertNight(1, 7, 10, 95)   // 11 March 2025
        TestHooks.insertNight(20, 7, 10, 95)  // 20 February 2025
        const screen = open()
        const view = list(screen)
        compare(view.count, 2)
        const titles = []
        const kids = view.contentItem.children
        for (let i = 0; i < kids.length; ++i)
            if (kids[i].section !== undefined && kids[i].text !== undefined)
                titles.push(kids[i].text)
        verify(titles.indexOf("Март 2025") >= 0, titles)
        verify(titles.indexOf("Февраль 2025") >= 0, titles)
    }

    function test_deleteKeyAudioOnlyKeepsTheNightListed() {
        const id = TestHooks.analyzeNight(1, 2, 7, 0.4)
        verify(id !== "")
        verify(TestHooks.clipCount(id) > 0)
        const screen = open()
        const view = list(screen)
        view.forceActiveFocus()
        view.currentIndex = 0
        keyClick(Qt.Key_Delete)
        const dialog = findByName(screen, "deleteNightDialog")
        tryVerify(() => dialog.opened)
        mouseClick(findByName(dialog.contentItem, "deleteAudioButton"))
        tryVerify(() => !dialog.visible)
        compare(view.count, 1)
        compare(TestHooks.storedNightCount(), 1)
        compare(TestHooks.clipCount(id), 0)
    }

    function test_swipeThenCancelChangesNothing() {
        TestHooks.insertNight(1, 7, 10, 95)
        const screen = open()
        const r = row(screen, 0)
        mouseDrag(r, r.width - 10, r.height / 2, -150, 0)
        tryCompare(r.swipe, "position", -1)
        mouseClick(findByName(r, "swipeDelete"))
        tryCompare(r.swipe, "position", 0)
        const dialog = findByName(screen, "deleteNightDialog")
        tryVerify(() => dialog.opened)
        compare(dialog.title, "Удалить сессию?")
        mouseClick(findByName(dialog.contentItem, "deleteCancelButton"))
        tryVerify(() => !dialog.visible)
        compare(list(screen).count, 1)
        compare(TestHooks.storedNightCount(), 1)
    }

    function test_rightClickDeletesTheWholeNight() {
        TestHooks.insertNight(1, 7, 10, 95)
        TestHooks.insertNight(2, 7, 20, 95)
        const screen = open()
        mouseClick(row(screen, 0), 20, 10, Qt.RightButton)
        const menu = row(screen, 0).contextMenu
        tryVerify(() => menu.opened)
        const item = findByName(menu.contentItem, "rowMenuDelete")
        mouseClick(item)
        const dialog = findByName(screen, "deleteNightDialog")
        tryVerify(() => dialog.opened)
        mouseClick(findByName(dialog.contentItem, "deleteWholeButton"))
        tryCompare(list(screen), "count", 1)
        compare(TestHooks.storedNightCount(), 1)
        compare(row(screen, 0).scoreText, "20")
    }

    function test_rowOpensDetailWithoutCloseButtonAndEscapeClosesIt() {
        const id = TestHooks.analyzeNight(1, 2, 3, 0)
        const screen = open()
        mouseClick(row(screen, 0))
        const sheet = findByName(screen, "nightDetailSheet")
        tryVerify(() => sheet.opened)
        const detail = findByName(sheet.contentItem, "sessionDetailView")
        compare(detail.sessionId.toLowerCase(), id.toLowerCase())
        compare(detail.openedAfterNight, false)
        keyClick(Qt.Key_Escape)
        tryVerify(() => !sheet.visible)
    }

    // A press outside the sheet, or dragging its top bar down far enough or flicking it down,
    // dismisses it; a short slow drag lets it spring back. It never shows a Close button.
    function test_detailSheetDismissedByTouch_data() {
        return [
            { tag: "press outside", press: true, closes: true },
            { tag: "slow drag far down", drag: 300, delay: 60, closes: true },
            { tag: "slow short drag", drag: 60, delay: 60, closes: false },
            { tag: "quick short flick", drag: 60, delay: 1, closes: true }
        ]
    }
    function test_detailSheetDismissedByTouch(data) {
        TestHooks.insertNight(1, 7, 10, 95)
        const screen = open()
        mouseClick(row(screen, 0))
        const sheet = findByName(screen, "nightDetailSheet")
        tryVerify(() => sheet.opened)
        const detail = findByName(sheet.contentItem, "sessionDetailView")
        verify(!findByName(detail, "closeButton").visible)
        if (data.press) {
            mouseClick(stage, stage.width / 2, sheet.y / 2)
        } else {
            const handle = findByName(sheet.contentItem, "nightSheetHandle")
            const p = handle.mapToItem(stage, handle.width / 3, handle.height / 2)
            mouseDrag(stage, p.x, p.y, 0, data.drag, Qt.LeftButton, Qt.NoModifier, data.delay)
        }
        if (data.closes) {
            tryVerify(() => !sheet.visible)
        } else {
            tryCompare(sheet, "dragOffset", 0)
            verify(sheet.opened)
        }
    }

    function scrollTo(sheet, item) {
        const scroller = findByName(sheet.contentItem, "resultsScroller")
        scroller.contentY = Math.min(item.mapToItem(scroller.contentItem, 0, 0).y - 40,
                                     scroller.contentHeight - scroller.height)
        waitForRendering(scroller)
    }
    // What is changed in the open sheet shows at once in the night's row, card and day colour,
    // without another fetch.
    function test_editsInTheSheetShowAtOnceInRowsAndCalendar_data() {
        return [ { tag: "list", calendar: false }, { tag: "calendar", calendar: true } ]
    }
    function test_editsInTheSheetShowAtOnceInRowsAndCalendar(data) {
        const id = TestHooks.analyzeNight(0, 2, 7, 0.1)
        verify(id !== "")
        const screen = open()
        if (data.calendar)
            mouseClick(findByName(screen, "calendarToggle"))
        const calendar = findByName(screen, "calendarView")
        const r = data.calendar ? findByName(calendar, "dayNight_0") : row(screen, 0)
        const day = data.calendar ? findByName(calendar, "calendarDay_12") : null
        const dayColor = day ? Qt.color(day.color) : null
        const scoreBefore = r.scoreText
        verify(!findByName(r, "nightStars").visible)
        mouseClick(r)
        const sheet = findByName(screen, "nightDetailSheet")
        tryVerify(() => sheet.opened)
        const detail = findByName(sheet.contentItem, "sessionDetailView")

        const stars = findByName(detail, "restRating")
        scrollTo(sheet, stars)
        mouseClick(findByName(stars, "star4"))
        tryVerify(() => findByName(r, "nightStars").visible)
        compare(r.rating, 4)

        const notSnoring = findByName(detail, "notSnoringButton")
        scrollTo(sheet, notSnoring)
        mouseClick(notSnoring)
        const shown = findByName(detail, "largeScore").text
        verify(shown !== scoreBefore, "the score stayed " + scoreBefore)
        tryCompare(r, "scoreText", shown)
        compare(findByName(r, "nightScore").text, shown)
        if (day) {
            const heat = screen.viewModel.colorForDate(day.modelData)
            verify(sameColor(day.color, Theme.alpha(Theme.systemColor(heat.color), heat.opacity)))
            verify(!sameColor(day.color, dayColor), "the day kept its colour")
        }
    }

    // Each showing of the calendar starts at the current month, whichever month was shown last.
    function test_calendarStartsAtTheCurrentMonthEachTime() {
        TestHooks.insertNight(1, 7, 10, 95)
        const screen = open()
        const toggle = findByName(screen, "calendarToggle")
        mouseClick(toggle)
        mouseClick(findByName(findByName(screen, "calendarView"), "calendarPrevious"))
        mouseClick(findByName(findByName(screen, "calendarView"), "calendarPrevious"))
        compare(findByName(findByName(screen, "calendarView"), "calendarTitle").text, "Январь 2025")
        compare(TestHooks.unnamedControls(screen), [], "every control is named for a screen reader")
        mouseClick(toggle)
        mouseClick(toggle)
        compare(findByName(findByName(screen, "calendarView"), "calendarTitle").text, "Март 2025")
        // A screen reader hears the cell's own day, also west of Greenwich.
        const day = findByName(findByName(screen, "calendarView"), "calendarDay_12")
        compare(findByName(day, "dayKey").name, Texts.english ? "Wednesday, March 12, 2025" : "среда, 12 марта 2025 г.")
    }

    function test_calendarKeepsNightsHiddenBySearch() {
        TestHooks.insertNight(0, 7, 60, 95, -1, "храп")   // today, 12 March 2025
        TestHooks.insertNight(0.1, 7, 10, 95)
        TestHooks.insertNight(3, 7, 30, 95)
        const screen = open()
        mouseClick(findByName(screen, "historySearch"))
        type("zzz")
        tryCompare(list(screen), "count", 0)
        mouseClick(findByName(screen, "calendarToggle"))
        const calendar = findByName(screen, "calendarView")
        verify(calendar.visible)
        compare(findByName(calendar, "calendarTitle").text, "Март 2025")
        const today = findByName(calendar, "calendarDay_12")
        verify(sameColor(today.color, Theme.alpha(Theme.systemColor("orange"), 0.5)))
        verify(today.border.width === 2)
        verify(findByName(calendar, "dayNight_0") !== null)
        verify(findByName(calendar, "dayNight_1") !== null)
        verify(!findByName(calendar, "noNightsForDay").visible)
        const other = findByName(calendar, "calendarDay_5")
        verify(sameColor(other.color, Qt.rgba(0, 0, 0, 0)) || other.color.a === 0)
        mouseClick(other)
        tryVerify(() => findByName(calendar, "noNightsForDay").visible)
        compare(other.border.width, 2)
        compare(today.border.width, 0)
        // From the keyboard: the chosen day is the month's Tab stop, the arrows walk the days.
        verify(other.key.activeFocusOnTab)
        verify(!today.key.activeFocusOnTab)
        other.key.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Down)   // the 12th
        keyClick(Qt.Key_Right)  // the 13th
        keyClick(Qt.Key_Left)   // the 12th
        verify(today.key.activeFocus)
        keyClick(Qt.Key_Space)
        compare(today.border.width, 2)
        tryVerify(() => findByName(calendar, "dayNight_0") !== null)
        mouseClick(findByName(calendar, "calendarPrevious"))
        compare(findByName(calendar, "calendarTitle").text, "Февраль 2025")
        // Back in the list the search is still there.
        mouseClick(findByName(screen, "calendarToggle"))
        compare(findByName(screen, "historySearch").text, "zzz")
    }
    function test_exportItemSavesTheCsvOfEveryNight() {
        AppSettings.appLanguage = "en"
        TestHooks.insertNight(1, 7, 10, 95)
        TestHooks.insertNight(2, 7, 20, 95)
        const screen = open()
        const menu = findByName(screen, "historyMenu")
        mouseClick(findByName(screen, "historyMenuButton"))
        tryVerify(() => menu.opened)
        const item = findByName(menu.contentItem, "exportItem")
        compare(item.text, "Export data (backup)")
        mouseClick(item)
        const share = findByName(screen, "historyShare")
        tryVerify(() => share.menu.opened)
        waitForRendering(share.menu.contentItem)
        mouseClick(findByName(share.menu.contentItem, "shareSaveCopy"))
        tryVerify(() => share.fileDialog.visible)
        compare(share.fileDialog.selectedFile.toString().split("/").pop(), "all_sessions.csv")
        const target = TestHooks.temporaryPath("nights.csv")
        share.fileDialog.selectedFile = "file://" + target
        share.fileDialog.accepted()
        share.fileDialog.close()
        tryCompare(share, "message", "Saved: " + target)
        const lines = TestHooks.readTextFile(target).trim().split("\n")
        verify(lines[0].startsWith("Date,StartTime,EndTime,DurationMin,SnoreScore"), lines[0])
        compare(lines.length, 3)
    }
}
}
