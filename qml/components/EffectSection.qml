import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// How much each factor or remedy moved the Snore Score, largest first; hidden when empty.
TintedCard {
    id: section
    property string title
    property string symbol
    property color tint
    property var rows: []
    visible: rows.length > 0
    radius: 16
    implicitHeight: column.implicitHeight + 2 * Theme.spacing

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.spacing }
        spacing: Theme.smallSpacing
        RowLayout {
            Icon { name: section.symbol; color: section.tint }
            Label { text: section.title; font.pixelSize: 17; font.bold: true; color: section.tint }
        }
        Repeater {
            model: section.rows
            RowLayout {
                required property var modelData
                required property int index
                objectName: "effectRow_" + index
                Layout.fillWidth: true
                Layout.preferredWidth: column.width // the change at the card's edge, not after the name
                spacing: Theme.smallSpacing
                Icon { Layout.preferredWidth: 24; name: parent.modelData.iconName; color: Theme.accent }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Label { objectName: "effectName"; text: parent.parent.modelData.name; textFormat: Text.PlainText; font.pixelSize: 15; color: Theme.text }
                    Label { objectName: "effectCount"; text: parent.parent.modelData.countText; font.pixelSize: 12; color: Theme.secondaryText }
                }
                Label {
                    objectName: "effectChange"
                    text: parent.modelData.changeText
                    font.pixelSize: 17
                    font.bold: true
                    color: Theme.systemColor(parent.modelData.worse ? "red" : "green")
                }
            }
        }
    }
}
