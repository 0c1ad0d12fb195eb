import QtQuick
import QtQuick.Controls
import Dormivox

// The night's notes, saved on every change.
DetailCard {
    property var viewModel

    SectionHeading { text: Texts.t("Notes", "Заметки") }
    Rectangle {
        width: parent.width
        height: Math.max(60, Math.min(120, editor.implicitHeight + 12))
        radius: 8
        color: Theme.dark ? Qt.lighter(Theme.secondaryBackground, 1.3) : Theme.background
        TextArea {
            id: editor
            objectName: "notesEditor"
            Accessible.name: Texts.t("Notes", "Заметки")
            anchors.fill: parent
            wrapMode: TextEdit.Wrap
            color: Theme.text
            background: null
            text: viewModel.notes
            onTextChanged: if (text !== viewModel.notes) { viewModel.notes = text; viewModel.saveNotes() }
        }
    }
}
