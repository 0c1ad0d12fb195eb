import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// One section of a settings form: a small header above a rounded card holding the rows.
ColumnLayout {
    id: section
    property string title
    default property alias rows: card.data
    spacing: 6
    Layout.fillWidth: true

    Label {
        objectName: section.objectName + "Header"
        Layout.leftMargin: Theme.spacing
        text: section.title.toUpperCase()
        font.pixelSize: 12
        color: Theme.secondaryText
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: card.implicitHeight + 2 * Theme.smallSpacing
        radius: Theme.cardRadius
        color: Theme.alpha(Theme.secondaryBackground, 0.85)
        ColumnLayout {
            id: card
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.smallSpacing
                      leftMargin: Theme.spacing; rightMargin: Theme.spacing }
            spacing: Theme.smallSpacing
        }
    }
}
