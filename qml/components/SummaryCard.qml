import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// One figure of the trends summary: a symbol, the value (with an optional change) and a title.
// In a row of them each takes an equal share of the width and the tallest one's height.
TintedCard {
    id: card
    Layout.fillWidth: true
    Layout.fillHeight: true
    Layout.preferredWidth: 1
    property string symbol
    property color symbolColor
    property string value
    property string title
    default property alias extra: valueRow.data
    implicitHeight: column.implicitHeight + 2 * 12

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
        spacing: 4
        Icon { name: card.symbol; size: 20; color: card.symbolColor }
        RowLayout {
            id: valueRow
            spacing: 4
            Label {
                objectName: "summaryValue"
                text: card.value
                font.pixelSize: 22
                font.bold: true
                color: Theme.text
            }
        }
        Label {
            Layout.fillWidth: true
            text: card.title
            font.pixelSize: 11
            color: Theme.secondaryText
            // A narrow window's Russian titles take a second line rather than being cut.
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
