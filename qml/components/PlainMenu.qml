import QtQuick
import QtQuick.Controls
import Dormivox

// A menu on an opaque card of its own: the style's background is lifted by a shadow shader,
// which the software renderer cannot draw, and the items were then left over the screen behind.
Menu {
    background: Rectangle {
        implicitWidth: 220
        implicitHeight: 40
        radius: Theme.smallRadius
        color: Theme.secondaryBackground
        border.width: 1
        border.color: Theme.alpha(Theme.systemColor("gray"), 0.3)
    }
}
