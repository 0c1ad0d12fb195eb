import QtQuick
import Dormivox

// A system symbol drawn from the Material Design Icons font.
Text {
    property string name
    property real size: 20
    font.family: Icons.fontFamily
    font.pixelSize: size
    text: Icons.glyph(name)
    color: Theme.text
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
