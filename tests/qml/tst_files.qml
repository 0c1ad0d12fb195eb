import QtQuick
import QtQuick.Controls
import QtTest
import Dormivox
import DormivoxTest
import "TestUtil.js" as Util

// The audio-file browser over real clips written by our encoder and players that only pretend.
Item {
    id: stage
    width: 390
    height: 844

TestCase {
    id: test
    name: "AudioFiles"
    when: windowShown

    Component { id: filesView; AudioFilesView { width: 390; height: 844 } }
    Component { id: contentView; ContentView { width: 390; height: 844 } }

    readonly property string big: "BBBBBBBB-1111-4000-8000-000000000000"
    readonly property string small: "AAAAAAAA-2222-4000-8000-000000000000"

    function init() {
        TestHooks.resetSettings()
        TestHooks.removeAudioRoot()
        AppSettings.appLanguage = "en"
    }

    function find(root, name) {
        const found = Util.findByName(root, name)
        verify(found !== null, "no " + name)
        return found
    }
    function open() {
        const view = createTemporaryObject(filesView, stage)
        tryCompare(view.browser, "loading", false)
        // The listing may already be drawn: wait for the rows' layout, not for another frame.
        waitForItemPolished(find(view, "folderList"))
        return view
    }
    function expand(view, index) {
        mouseClick(find(view, "folder_" + index))
        waitForRendering(view)
    }
    function fileRow(view, index) { return find(find(view, "folderList"), "file_" + index) }
    // The clip is decoded off the main thread: its controls show once it plays.
    function play(view, index) {
        mouseClick(find(fileRow(view, index), "playButton"))
        tryVerify(() => find(fileRow(view, index), "playerControls").visible)
        waitForItemPolished(find(view, "folderList"))
    }

    function test_emptyOrMissingRoot_data() {
        return [ { tag: "missing", make: false }, { tag: "empty", make: true } ]
    }
    function test_emptyOrMissingRoot(data) {
        if (data.make)
            TestHooks.writeAudioFile("x", "gone", "")
        if (data.make)
            TestHooks.removeAudioRoot()
        const view = open()
        compare(find(view, "totalSizeValue").text, "0.0 MB")
        verify(find(view, "emptyState").visible)
        compare(find(view, "emptyState").text, "No audio files")
        compare(view.browser.sessions.length, 0)
    }

    function test_foldersBySizeFilesInTextOrderWithDurations() {
        TestHooks.writeClips(big, 3, 2)
        TestHooks.writeAudioFile(big, "clip_100.m4a.txt", "not audio")
        TestHooks.writeClips(small, 1, 2)
        const view = open()
        verify(!find(view, "emptyState").visible)
        compare(view.browser.sessions.length, 2)
        compare(find(find(view, "folder_0"), "folderName").text, "BBBBBBBB...")
        compare(find(find(view, "folder_1"), "folderName").text, "AAAAAAAA...")
        verify(find(find(view, "folder_0"), "folderCaption").text.startsWith("4 files • "))
        expand(view, 0)
        const names = []
        for (let i = 0; i < 4; ++i)
            names.push(find(fileRow(view, i), "fileName").text)
        compare(names, ["clip_0.m4a", "clip_10.m4a", "clip_100.m4a.txt", "clip_5.m4a"])
        compare(find(view, "folderList").itemAtIndex(5).row.folder.name, "AAAAAAAA...")
        tryVerify(() => find(fileRow(view, 0), "fileDetail").text.endsWith("• 0:02"), 3000)
        verify(/^\d+\.\d\d MB$/.test(find(fileRow(view, 2), "fileDetail").text), "no duration for text")
        AppSettings.appLanguage = "ru"
        verify(find(find(view, "folder_0"), "folderCaption").text.startsWith("4 файлов • "))
        expand(view, 0)
        const list = find(view, "folderList")
        compare(list.count, 2, "collapsed again")
        for (let i = 0; i < list.count; ++i)
            compare(list.itemAtIndex(i).row.folder.name, i === 0 ? "BBBBBBBB..." : "AAAAAAAA...")
    }

    // A night of clips can hold a thousand files: only the rows in sight are made.
    function test_aLongFolderMakesOnlyTheRowsInSight() {
        for (let i = 0; i < 400; ++i)
            TestHooks.writeAudioFile(big, "clip_" + (1000 + i) + ".m4a", "")
        const view = open()
        expand(view, 0)
        const list = find(view, "folderList")
        compare(list.count, 401)
        verify(list.contentItem.children.length < 60, list.contentItem.children.length + " rows made")
        list.positionViewAtEnd()
        waitForItemPolished(list)
        compare(find(list, "file_399").modelData.name, "clip_1399.m4a")
    }

    function test_playStopAndSwitch() {
        TestHooks.writeClips(big, 2, 1)
        const view = open()
        expand(view, 0)
        const before = TestHooks.playerCount()
        play(view, 0)
        compare(TestHooks.playerCount(), before + 1)
        verify(TestHooks.playerPlaying(before))
        play(view, 1)
        verify(!TestHooks.playerPlaying(before), "the first stops")
        verify(TestHooks.playerPlaying(before + 1))
        verify(!find(fileRow(view, 0), "playerControls").visible)
        compare(TestHooks.unnamedControls(view), [], "every control is named for a screen reader")
        // A second click on the same button within the double-click interval would be a double click.
        wait(Qt.styleHints.mouseDoubleClickInterval + 50)
        mouseClick(find(fileRow(view, 1), "playButton"))
        verify(!TestHooks.playerPlaying(before + 1))
        compare(view.browser.playingFile, "")
    }

    // Playback stops whenever the browser goes from sight, not only when it is left for the form.
    function test_playbackStopsWhenTheBrowserDisappears_data() {
        return [
            { tag: "another tab", leave: content => content.showTab(0) },
            { tag: "back to the form", leave: content => content.screen(4).showForm() }
        ]
    }
    function test_playbackStopsWhenTheBrowserDisappears(data) {
        AppSettings.hasCompletedOnboarding = true
        TestHooks.writeClips(big, 1, 1)
        const content = createTemporaryObject(contentView, stage)
        content.showTab(4)
        content.screen(4).showAudioFiles()
        const view = content.screen(4).stack.currentItem
        tryCompare(content.screen(4).stack, "busy", false)
        tryCompare(view.browser, "loading", false)
        waitForItemPolished(find(view, "folderList"))
        expand(view, 0)
        play(view, 0)
        const p = TestHooks.playerCount() - 1
        verify(TestHooks.playerPlaying(p))
        data.leave(content)
        tryVerify(() => !TestHooks.playerPlaying(p))
        compare(view.browser.playingFile, "")
    }

    function test_comingBackFromAnotherTabListsAgain() {
        AppSettings.hasCompletedOnboarding = true
        TestHooks.writeClips(big, 1, 1)
        const content = createTemporaryObject(contentView, stage)
        content.showTab(4)
        content.screen(4).showAudioFiles()
        const view = content.screen(4).stack.currentItem
        tryCompare(content.screen(4).stack, "busy", false)
        tryCompare(view.browser, "loading", false)
        compare(view.browser.sessions.length, 1)
        content.showTab(1)
        TestHooks.writeClips(small, 1, 1) // a night recorded meanwhile
        content.showTab(4)
        tryCompare(view.browser, "loading", false)
        tryCompare(view.browser.sessions, "length", 2)
    }

    function test_skipsStayWithinTheFile() {
        TestHooks.writeClips(big, 1, 1)
        const view = open()
        expand(view, 0)
        play(view, 0)
        const p = TestHooks.playerCount() - 1
        TestHooks.setPlayerTime(p, 3)
        mouseClick(find(fileRow(view, 0), "skipBack"))
        compare(TestHooks.playerTime(p), 0)
        TestHooks.setPlayerTime(p, 8) // 2 s before the end of a 10-s player
        mouseClick(find(fileRow(view, 0), "skipForward"))
        compare(TestHooks.playerTime(p), 10)
        compare(view.browser.playbackProgress, 1)
        compare(find(fileRow(view, 0), "currentTime").text, "0:10")
    }

    function test_progressFollowsAndTheEndStops() {
        TestHooks.writeClips(big, 1, 1)
        const view = open()
        expand(view, 0)
        play(view, 0)
        const p = TestHooks.playerCount() - 1
        TestHooks.setPlayerTime(p, 2.5)
        TestHooks.advanceClock(0.1)
        compare(find(fileRow(view, 0), "seekSlider").value, 0.25)
        TestHooks.finishPlayer(p)
        TestHooks.advanceClock(0.1)
        compare(view.browser.playingFile, "")
        verify(!find(fileRow(view, 0), "playerControls").visible)
    }

    function test_deleteOneThenAll() {
        TestHooks.writeClips(big, 3, 1)
        TestHooks.writeClips(small, 1, 1)
        const view = open()
        expand(view, 0)
        const row = fileRow(view, 0)
        row.forceActiveFocus()
        keyClick(Qt.Key_Delete)
        tryCompare(view.browser, "loading", false)
        verify(!TestHooks.audioFileExists(big, "clip_0.m4a"))
        verify(TestHooks.audioFileExists(big, "clip_5.m4a"))
        tryVerify(() => find(find(view, "folder_0"), "folderCaption").text.startsWith("2 files"))
        // The row's menu is made at its first right-click.
        tryVerify(() => find(view, "folderList").itemAtIndex(1) !== null)
        const second = find(find(view, "folderList").itemAtIndex(1), "file_0")
        compare(find(second, "fileName").text, "clip_10.m4a")
        mouseClick(second, 40, 10, Qt.RightButton)
        const handler = find(second, "fileRightClick")
        tryVerify(() => handler.menu !== null && handler.menu.opened)
        mouseClick(find(handler.menu.contentItem, "deleteFileItem"))
        tryVerify(() => !TestHooks.audioFileExists(big, "clip_10.m4a"))
        tryCompare(view.browser, "loading", false)
        verify(TestHooks.audioFileExists(big, "clip_5.m4a"))
        tryVerify(() => find(find(view, "folder_0"), "folderCaption").text.startsWith("1 files"))
        mouseClick(find(view, "deleteAllButton"))
        tryCompare(view.browser, "loading", false)
        verify(find(view, "emptyState").visible)
        verify(!TestHooks.audioFileExists(small, "clip_0.m4a"))
    }
}
}
