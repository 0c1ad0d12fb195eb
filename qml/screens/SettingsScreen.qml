import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Dormivox

// The settings tab: every control writes its setting at once. The audio-file browser and the log
// viewer open on top of the form, with a way back.
Item {
    id: screen
    objectName: "settingsScreen"
    property alias stack: stack
    // The alerts, for the tests (they live in the window's overlay, not under this item).
    readonly property alias importAlert: importAlert
    readonly property alias deleteConfirm: deleteConfirm
    readonly property alias healthAlert: healthAlert

    SettingsController { id: settingsController }

    function showAudioFiles() { stack.push(audioFiles) }
    function showLogs() { stack.push(logs) }
    function showForm() { stack.pop(null, StackView.Immediate) }
    /// Scrolls the form: 0 its top, 1 its end.
    function scrollForm(fraction) {
        const form = stack.get(0)
        const flick = form ? form.content[0] : null
        if (flick)
            flick.contentY = fraction * Math.max(0, flick.contentHeight - flick.height)
    }

    onVisibleChanged: if (visible) settingsController.refreshStorage()
    Component.onCompleted: settingsController.refreshStorage()

    StackView {
        id: stack
        objectName: "settingsStack"
        anchors.fill: parent
        initialItem: form
        onDepthChanged: if (depth === 1) settingsController.refreshStorage()
    }

    Component {
        id: form
        ScreenPage {
            title: Texts.t("Settings", "Настройки")
            Flickable {
                objectName: "settingsForm"
                anchors.fill: parent
                contentHeight: sections.implicitHeight + 2 * Theme.spacing
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                onMovementStarted: forceActiveFocus() // dragging the form ends number editing
                ScrollBar.vertical: ScrollBar {}
                ColumnLayout {
                    id: sections
                    x: Theme.spacing
                    y: Theme.smallSpacing
                    width: parent.width - 2 * Theme.spacing
                    spacing: Theme.spacing
                    SettingsBodySection { controller: settingsController }
                    SettingsRecordingSections { controller: settingsController }
                    SettingsStorageSection {
                        controller: settingsController
                        onDeleteRequested: deleteConfirm.open()
                    }
                    SettingsReminderHealthSections {
                        controller: settingsController
                        onHealthRefused: message => {
                            healthAlert.message = message
                            healthAlert.open()
                        }
                    }
                    SettingsLookSections { controller: settingsController }
                    SettingsDataAboutSections {
                        controller: settingsController
                        onExportRequested: anchor => { if (backupShare.item) backupShare.item.open(anchor) }
                        onImportRequested: importPicker.open()
                        onAudioFilesRequested: stack.push(audioFiles)
                        onLogsRequested: stack.push(logs)
                        onDocumentationRequested: {
                            documentation.text = settingsController.readme()
                            documentation.open()
                        }
                    }
                }
            }
        }
    }
    Component { id: audioFiles; AudioFilesView { onBack: stack.pop() } }
    Component { id: logs; LogViewerView { onBack: stack.pop() } }

    // The shared "save a copy / open folder" menu, given the backup to make when an item is picked.
    Loader {
        id: backupShare
        objectName: "backupShare"
        source: "../components/ShareMenu.qml"
        onLoaded: item.startMakingFile = () => { if (!Exports.makeBackup()) item.fileMade("") }
    }
    Connections {
        target: Exports
        function onBackupMade(path) { if (backupShare.item) backupShare.item.fileMade(path) }
    }

    FileDialog {
        id: importPicker
        objectName: "importPicker"
        title: Texts.t("Import from backup", "Импорт из бэкапа")
        fileMode: FileDialog.OpenFile
        nameFilters: [Texts.t("JSON files (*.json)", "Файлы JSON (*.json)")]
        onAccepted: screen.importFile(selectedFile)
    }
    /// Starts restoring a backup; the outcome shows when it is done (also what the tests call
    /// instead of the dialog).
    function importFile(url) { Exports.importBackup(url) }
    Connections {
        target: Exports
        function onImportFinished(result) {
            importAlert.title = result.title
            importAlert.message = result.message
            importAlert.succeeded = result.ok
            importAlert.open()
        }
    }

    AlertDialog {
        id: importAlert
        objectName: "importAlert"
        property bool succeeded
        standardButtons: Dialog.Ok
    }
    AlertDialog {
        id: deleteConfirm
        objectName: "deleteConfirm"
        title: Texts.t("Delete old audio?", "Удалить старые аудио?")
        message: Texts.t("Audio recordings from old sessions will be deleted. Session data will be preserved.",
                         "Будут удалены аудиозаписи старых сессий. Данные сессий сохранятся.")
        footer: DialogButtonBox {
            Button {
                objectName: "deleteConfirmDelete"
                text: Texts.t("Delete", "Удалить")
                palette.buttonText: Theme.systemColor("red")
                DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
                onClicked: { deleteConfirm.close(); settingsController.cleanupOldAudio() }
            }
            Button {
                objectName: "deleteConfirmCancel"
                text: Texts.t("Cancel", "Отмена")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
                onClicked: deleteConfirm.close()
            }
        }
    }
    AlertDialog {
        id: healthAlert
        objectName: "healthAlert"
        title: "Apple Health"
        footer: DialogButtonBox {
            // The app's own settings page is this screen, where the alert leaves the user.
            Button {
                text: Texts.t("Open Settings", "Открыть настройки")
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
                onClicked: healthAlert.close()
            }
            Button {
                objectName: "healthAlertOk"
                text: "OK"
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
                onClicked: healthAlert.close()
            }
        }
    }
    DocumentSheet { id: documentation }
}
