import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// A tile of the factors picker: icon above a one-line label; filled with the section colour while
// selected.
AbstractButton {
    id: tile
    property string symbol
    property string label
    property color sectionColor: Theme.accent
    property bool selected: false
    property color iconColor: selected ? "white" : sectionColor
    implicitHeight: Math.max(80, column.implicitHeight + 2 * Theme.smallSpacing)
    Accessible.name: label
    Accessible.checkable: true
    Accessible.checked: selected

    background: Rectangle {
        objectName: tile.objectName + "Background"
        radius: Theme.cardRadius
        color: tile.selected ? tile.sectionColor : Theme.secondaryBackground
    }
    contentItem: Item {
        ColumnLayout {
            id: column
            anchors.centerIn: parent
            width: parent.width - 2 * Theme.smallSpacing
            spacing: 6
            Icon {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 28; Layout.preferredHeight: 28
                name: tile.symbol; size: 28; color: tile.iconColor
            }
            Label {
                objectName: tile.objectName + "Label"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: tile.label
                textFormat: Text.PlainText // a custom name shows as typed, markup and all
                elide: Text.ElideRight
                maximumLineCount: 1
                // A long Russian name shrinks to fit its one line before it is cut.
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 9
                font.pixelSize: 12
                color: tile.selected ? "white" : Theme.text
            }
        }
    }
}
