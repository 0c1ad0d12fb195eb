import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// One line of an onboarding page: a coloured symbol, a text and, optionally, a gray description.
RowLayout {
    id: row
    property string symbol
    property color symbolColor: "white"
    property string title
    property string detail
    spacing: 16

    Icon {
        Layout.preferredWidth: 36
        Layout.alignment: Qt.AlignTop
        name: row.symbol
        size: 24
        color: row.symbolColor
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        Label {
            Layout.fillWidth: true
            text: row.title
            font.pixelSize: 16
            font.weight: row.detail !== "" ? Font.DemiBold : Font.Normal
            color: "white"
            wrapMode: Text.WordWrap
        }
        Label {
            Layout.fillWidth: true
            visible: row.detail !== ""
            text: row.detail
            font.pixelSize: 13
            color: Theme.systemColor("gray")
            wrapMode: Text.WordWrap
        }
    }
}
