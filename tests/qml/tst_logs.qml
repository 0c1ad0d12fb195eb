import QtQuick
import QtQuick.Controls
import QtTest
import Dormivox
import DormivoxTest
import "TestUtil.js" as Util

// The log viewer: the log's lines scrolled to the end, refresh, clear with its notice.
Item {
    id: stage
    width: 390
    height: 844

TestCase {
    id: test
    name: "Logs"
    when: windowShown

    Component { id: logView; LogViewerView { width: 390; height: 844 } }

    function init() {
        TestHooks.resetSettings()
        AppSettings.appLanguage = "en"
    }
    function find(root, name) {
        const found = Util.findByName(root, name)
        verify(found !== null, "no " + name)
        return found
    }
    function open() {
        const view = createTemporaryObject(logView, stage)
        tryCompare(view.viewer, "loading", false)
        waitForRendering(view)
        return view
    }
    // Opens the "…" menu and clicks one of its items, as a person would.
    function pick(view, name) {
        mouseClick(find(view, "logMenuButton"))
        tryCompare(view.menu, "opened", true)
        const item = find(view.menu.contentItem, name)
        mouseClick(item)
        tryCompare(view.menu, "visible", false)
    }

    function test_showsTheLogScrolledToItsEnd() {
        let text = ""
        for (let i = 0; i < 400; ++i)
            text += "[2025-03-12 23:41:07.250] [INFO] [AudioRecordingService.cpp:212] line " + i + "\n"
        TestHooks.writeLog(text)
        const view = open()
        const lines = find(view, "logLines")
        compare(lines.count, 400)
        compare(view.viewer.logText, text)
        tryVerify(() => lines.atYEnd, 2000, "scrolled to the bottom")
        compare(lines.itemAtIndex(399).text, "[2025-03-12 23:41:07.250] [INFO] [AudioRecordingService.cpp:212] line 399")
        compare(lines.itemAtIndex(399).font.pixelSize, 10)
        compare(TestHooks.unnamedControls(view), [], "every control is named for a screen reader")
    }

    function test_clearShowsTheNoticeUntilRefresh() {
        TestHooks.writeLog("[x] [INFO] [a.cpp:1] before\n")
        const view = open()
        pick(view, "logClear")
        compare(view.viewer.logText, "Logs cleared")
        compare(find(view, "logLines").itemAtIndex(0).text, "Logs cleared")
        compare(TestHooks.readLogFile(), "")
        AppSettings.appLanguage = "ru"
        compare(view.viewer.logText, "Логи очищены")
        TestHooks.writeLog("[x] [INFO] [a.cpp:2] after\n")
        pick(view, "logRefresh")
        tryCompare(view.viewer, "logText", "[x] [INFO] [a.cpp:2] after\n")
        compare(find(view, "logLines").count, 1)
    }
}
}
