import QtQuick
import Dormivox

// A factor or remedy of the night: its icon and name on a tinted capsule.
Rectangle {
    property string name
    property string icon
    property color tint
    width: row.implicitWidth + 20
    height: row.implicitHeight + 10
    radius: height / 2
    color: Theme.alpha(tint, 0.2)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        Icon { name: icon; size: 12; color: Theme.text }
        Text { text: name; textFormat: Text.PlainText; font.pixelSize: 12; color: Theme.text }
    }
}
