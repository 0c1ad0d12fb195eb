import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Dormivox

// The question before a night goes: the whole night, only its audio, or nothing.
Dialog {
    id: dialog
    objectName: "deleteNightDialog"
    /// The night the question is about.
    property string sessionId
    signal deleteRequested(string sessionId, bool audioOnly)

    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(320, (parent ? parent.width : 320) - 2 * Theme.largeSpacing)
    title: Texts.t("Delete session?", "Удалить сессию?")
    closePolicy: Popup.CloseOnEscape
    background: PopupCard {}

    function ask(id) {
        sessionId = id
        open()
    }
    function answer(audioOnly) {
        const id = sessionId
        sessionId = ""
        close()
        if (id !== "")
            deleteRequested(id, audioOnly)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.smallSpacing
        Label {
            objectName: "deleteNightMessage"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: Texts.t("You can delete the entire session or audio recordings only",
                          "Вы можете удалить всю сессию или только аудиозаписи")
            color: Theme.text
        }
        Button {
            objectName: "deleteWholeButton"
            Layout.fillWidth: true
            flat: true
            text: Texts.t("Delete", "Удалить")
            Material.foreground: Theme.systemColor("red")
            onClicked: dialog.answer(false)
        }
        Button {
            objectName: "deleteAudioButton"
            Layout.fillWidth: true
            flat: true
            text: Texts.t("Audio only", "Только аудио")
            Material.foreground: Theme.systemColor("red")
            onClicked: dialog.answer(true)
        }
        Button {
            objectName: "deleteCancelButton"
            Layout.fillWidth: true
            flat: true
            font.bold: true
            text: Texts.t("Cancel", "Отмена")
            onClicked: dialog.reject()
        }
    }
    onRejected: sessionId = ""
}
