import QtQuick
import QtTest
import Dormivox
import DormivoxTest

// The desktop's share sheet and the export facade the screens call.
Item {
    id: stage
    width: 390
    height: 844

TestCase {
    id: test
    name: "Share"
    when: windowShown

    Component { id: shareMenu; ShareMenu { anchors.fill: parent } }

    property string source
    property int made
    SignalSpy { id: imported; target: Exports; signalName: "importFinished" }
    Component { id: spy; SignalSpy {} }

    function init() {
        TestHooks.resetSettings()
        source = TestHooks.temporaryPath("night report.txt")
        verify(TestHooks.writeTextFile(source, "Snore Score 42\n"))
        made = 0
    }

    function menuItem(share, name) {
        for (let i = 0; i < share.menu.count; ++i) {
            const item = share.menu.itemAt(i)
            if (item.objectName === name)
                return item
        }
        return null
    }

    function pick(share, name) {
        share.open(null)
        tryVerify(() => share.menu.opened)
        const item = menuItem(share, name)
        verify(item.visible && item.enabled)
        item.triggered()
        share.menu.close()
    }

    // What the person picks in the save dialog (the desktop's own dialog is not ours to drive).
    function choose(dialog, path) {
        dialog.selectedFile = "file://" + path
        dialog.accepted()
        dialog.close()
    }

    function test_itemsFollowWhatIsShared_data() {
        return [
            { tag: "file", file: true, text: false, en: ["Save a copy…", "Open folder"] },
            { tag: "text", file: false, text: true, en: ["Copy text"] },
            { tag: "both", file: true, text: true, en: ["Save a copy…", "Open folder", "Copy text"] }
        ]
    }
    function test_itemsFollowWhatIsShared(data) {
        AppSettings.appLanguage = "en"
        const share = createTemporaryObject(shareMenu, stage,
                                            { filePath: data.file ? source : "", text: data.text ? "report" : "" })
        share.open(null)
        tryVerify(() => share.menu.opened)
        const shown = []
        for (const name of ["shareSaveCopy", "shareOpenFolder", "shareCopyText"]) {
            const item = menuItem(share, name)
            if (item.visible && item.height > 0)
                shown.push(item.text)
        }
        compare(shown, data.en)
        AppSettings.appLanguage = "ru"
        compare(menuItem(share, "shareSaveCopy").text, "Сохранить копию…")
        share.menu.close()
    }

    function test_copyTextPutsItOnTheClipboard() {
        const share = createTemporaryObject(shareMenu, stage, { makeText: () => "Храп: 12 мин" })
        pick(share, "shareCopyText")
        compare(TestHooks.clipboardText(), "Храп: 12 мин")
        compare(share.message, "Скопировано")
    }

    function test_saveACopyWritesTheChosenFile() {
        AppSettings.appLanguage = "en"
        const share = createTemporaryObject(shareMenu, stage, { filePath: source })
        pick(share, "shareSaveCopy")
        tryVerify(() => share.fileDialog.visible)
        verify(share.fileDialog.selectedFile.toString().endsWith("night%20report.txt")
               || share.fileDialog.selectedFile.toString().endsWith("night report.txt"))
        const destination = TestHooks.temporaryPath("kept copy.txt")
        choose(share.fileDialog, destination)
        tryCompare(share, "message", "Saved: " + destination)
        compare(TestHooks.readTextFile(destination), "Snore Score 42\n")
    }

    function test_aFolderAtTheChosenNameIsNotReplaced() {
        AppSettings.appLanguage = "en"
        const share = createTemporaryObject(shareMenu, stage, { filePath: source })
        pick(share, "shareSaveCopy")
        tryVerify(() => share.fileDialog.visible)
        choose(share.fileDialog, TestHooks.temporaryPath(""))
        compare(share.message, "Could not save the copy: the chosen name is not a regular file")
        verify(!ShareActions.busy)
    }

    function test_theFileIsMadeOnlyWhenAnItemIsPicked_data() {
        return [
            { tag: "made", fails: false },
            { tag: "cannot be made", fails: true }
        ]
    }
    function test_theFileIsMadeOnlyWhenAnItemIsPicked(data) {
        const share = createTemporaryObject(shareMenu, stage, {
            makeFile: () => { ++test.made; return data.fails ? "" : test.source }
        })
        share.open(null)
        tryVerify(() => share.menu.opened)
        compare(made, 0)
        share.menu.close()
        pick(share, "shareSaveCopy")
        compare(made, 1)
        if (data.fails) {
            compare(share.message, "Не удалось создать файл.")
            verify(!share.fileDialog.visible)
        } else {
            tryVerify(() => share.fileDialog.visible)
            share.fileDialog.reject()
        }
    }

    // A file made off the main thread: the picked item waits for it, and its items are off
    // meanwhile; a failed one says so.
    function test_aFileMadeLaterIsSharedOnceMade() {
        AppSettings.appLanguage = "en"
        const share = createTemporaryObject(shareMenu, stage, { startMakingFile: () => ++test.made })
        pick(share, "shareSaveCopy")
        compare(made, 1)
        verify(share.making)
        verify(!share.fileDialog.visible)
        share.open(null)
        tryVerify(() => share.menu.opened)
        verify(!menuItem(share, "shareSaveCopy").enabled && !menuItem(share, "shareOpenFolder").enabled)
        share.menu.close()
        share.fileMade(source)
        verify(!share.making)
        tryVerify(() => share.fileDialog.visible)
        compare(share.fileDialog.source, source)
        share.fileDialog.reject()

        pick(share, "shareOpenFolder")
        compare(made, 2)
        share.fileMade("")
        compare(share.message, "Could not create the file.")
    }

    function test_exportsWriteFilesAndReadBackups() {
        AppSettings.appLanguage = "en"
        const csv = Exports.allNightsCSV()
        verify(csv.endsWith("all_sessions.csv"))
        verify(TestHooks.readTextFile(csv).startsWith("Date,StartTime,EndTime,DurationMin,SnoreScore"))
        compare(Exports.sessionCSV("00000000-0000-0000-0000-000000000001"), "")
        compare(Exports.sessionReport("not an id"), "")

        const backup = Exports.backup()
        verify(backup.endsWith(".json"))
        const backupMade = createTemporaryObject(spy, test, { target: Exports, signalName: "backupMade" })
        verify(Exports.makeBackup())
        backupMade.wait()
        verify(backupMade.signalArguments[0][0].endsWith(".json"))
        imported.clear()
        verify(Exports.importBackup("file://" + backup))
        verify(Exports.busy)
        verify(!Exports.importBackup("file://" + backup), "one import at a time")
        imported.wait()
        verify(!Exports.busy)
        compare(imported.signalArguments[0][0],
                { ok: true, title: "Import successful", message: "All sessions restored successfully" })
        const notJson = TestHooks.temporaryPath("notes.txt")
        TestHooks.writeTextFile(notJson, "not a backup")
        AppSettings.appLanguage = "ru"
        verify(Exports.importBackup(notJson))
        imported.wait()
        compare(imported.signalArguments[1][0],
                { ok: false, title: "Ошибка импорта", message: "Не удалось прочитать файл. Проверьте формат." })
    }
}
}
