import QtQuick
import Dormivox

// One entry of a chart legend: an 8-point circle and a name.
Row {
    property color color
    property string name
    spacing: 4
    Rectangle { width: 8; height: 8; radius: 4; color: parent.color; anchors.verticalCenter: parent.verticalCenter }
    Text { text: name; font.pixelSize: 11; color: Theme.secondaryText }
}
