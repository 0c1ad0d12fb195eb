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
        waitForRendering(view)
        return view
    }
    function expand(view, index) {
        mouseClick(find(view, "folder_" + index))
        waitForRendering(view)
    }
    function fileRow(view, index) { return find(find(view, "folderList"), "file_" + index) }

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

}
}
