import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Dormivox

// The desktop's share sheet: "Save a copy…" (a save dialog), "Open folder" and, when there is a
// text, "Copy text". Give it a file path, or a function that makes the file when the user picks
// an item (so nothing is written for a menu that is only looked at). Outcomes show briefly at
// the bottom of the window. A file that takes long to make is made by startMakingFile(), which
// answers later through fileMade(path). A screen opens it with open(anchorItem) or calls the
// actions from its own menu items.
Item {
    id: share
    objectName: "shareMenu"

    /// The file to share, or empty when makeFile makes it.
    property string filePath
    /// function() → path of a fresh file, empty when it could not be made.
    property var makeFile: null
    /// function() that starts making the file off the main thread; its maker then calls
    /// fileMade(path), empty when it could not be made.
    property var startMakingFile: null
    /// A file is being made for the picked item.
    readonly property bool making: pendingAction !== null
    property var pendingAction: null
    /// The text for "Copy text" (or makeText(), called when picked); no item when neither is set.
    property string text
    property var makeText: null
    /// The save dialog's title.
    property string dialogTitle: Texts.t("Save a copy", "Сохранить копию")

    readonly property bool offersFile: filePath !== "" || makeFile !== null || startMakingFile !== null
    readonly property bool offersText: text !== "" || makeText !== null
    /// The last outcome shown ("Saved: …", "Copied", an error); empty before any.
    property string message
    property alias menu: menu
    property alias fileDialog: dialog
    /// The destination of the copy this menu waits for, empty when none.
    property string awaitedCopy

    signal saved(string destinationPath)

    function open(anchorItem) {
        if (anchorItem)
            menu.popup(anchorItem, 0, anchorItem.height)
        else
            menu.popup()
    }

    // Runs action(path) with the file: at once, or once it is made.
    function withFile(action) {
        if (filePath !== "") {
            action(filePath)
        } else if (startMakingFile) {
            if (pendingAction === null) {
                pendingAction = action
                startMakingFile()
            }
        } else {
            runWith(makeFile ? makeFile() : "", action)
        }
    }

    /// The file startMakingFile() started is made (path), or could not be (empty).
    function fileMade(path) {
        const action = pendingAction
        pendingAction = null
        if (action)
            runWith(path, action)
    }

    function runWith(path, action) {
        if (!path)
            show(Texts.t("Could not create the file.", "Не удалось создать файл."))
        else
            action(path)
    }

    function saveCopy() {
        withFile(source => {
            dialog.source = source
            dialog.currentFolder = ShareActions.copyFolder()
            dialog.selectedFile = ShareActions.suggestedCopyLocation(source)
            dialog.open()
        })
    }

    function openFolder() {
        withFile(source => {
            if (!ShareActions.openFolder(source))
                show(Texts.t("Could not open the folder.", "Не удалось открыть папку."))
        })
    }

    function copyText() {
        ShareActions.copyText(makeText ? makeText() : text)
        show(Texts.t("Copied", "Скопировано"))
    }

    function show(text) {
        message = text
        toast.open()
    }

    PlainMenu {
        id: menu
        objectName: "shareMenuPopup"

        MenuItem {
            objectName: "shareSaveCopy"
            text: Texts.t("Save a copy…", "Сохранить копию…")
            visible: share.offersFile
            height: visible ? implicitHeight : 0
            enabled: !ShareActions.busy && !share.making
            onTriggered: share.saveCopy()
        }
        MenuItem {
            objectName: "shareOpenFolder"
            text: Texts.t("Open folder", "Открыть папку")
            visible: share.offersFile
            height: visible ? implicitHeight : 0
            enabled: !share.making
            onTriggered: share.openFolder()
        }
        MenuItem {
            objectName: "shareCopyText"
            text: Texts.t("Copy text", "Копировать текст")
            visible: share.offersText
            height: visible ? implicitHeight : 0
            onTriggered: share.copyText()
        }
    }

    FileDialog {
        id: dialog
        property string source
        title: share.dialogTitle
        fileMode: FileDialog.SaveFile
        onAccepted: {
            const error = ShareActions.saveCopy(source, selectedFile)
            if (error !== "") {
                share.show(error)
                return
            }
            share.awaitedCopy = selectedFile.toString()
        }
    }

    Connections {
        target: ShareActions
        function onCopyFinished(destination, destinationPath, error) {
            if (destination.toString() !== share.awaitedCopy)
                return
            share.awaitedCopy = ""
            if (error !== "") {
                share.show(error)
                return
            }
            share.show(Texts.t("Saved: ", "Сохранено: ") + destinationPath)
            share.saved(destinationPath)
        }
    }

    ToolTip {
        id: toast
        objectName: "shareMessage"
        parent: Overlay.overlay
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? parent.height - height - 96 : 0
        width: parent ? Math.min(implicitWidth, parent.width - 32) : implicitWidth
        timeout: 4000
        text: share.message
        contentItem: Label {
            text: toast.text
            wrapMode: Text.Wrap
            color: Theme.text
        }
    }
}
