import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// A caption-size warning with the triangle symbol, in the given colour.
RowLayout {
    property alias text: label.text
    property color tint: Theme.systemColor("orange")
    Layout.fillWidth: true
    spacing: 6
    Icon { name: "exclamationmark.triangle.fill"; size: 13; color: parent.tint }
    Label {
        id: label
        objectName: parent.objectName + "Text"
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
        font.pixelSize: 12
        color: parent.tint
    }
}
