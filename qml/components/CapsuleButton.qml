import QtQuick
import Dormivox

// A label with an icon on a capsule tinted at opacity 0.1.
Rectangle {
    id: capsule
    property string text
    property string icon
    property color tint
    signal clicked()
    width: row.implicitWidth + 24
    height: row.implicitHeight + 12
    radius: height / 2
    color: Theme.alpha(tint, 0.1)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        Icon { name: capsule.icon; size: 14; color: capsule.tint }
        Text { text: capsule.text; font.pixelSize: 13; color: capsule.tint }
    }
    Pressable { name: capsule.text; onActivated: capsule.clicked() }
}
