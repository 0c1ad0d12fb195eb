import QtQuick
import Dormivox

// The opaque card under a menu or an alert. The style lifts its own with a shadow shader, which
// the software renderer cannot draw, and the popup's items were then left over the screen behind.
Rectangle {
    radius: Theme.cardRadius
    color: Theme.secondaryBackground
    border.width: 1
    border.color: Theme.alpha(Theme.systemColor("gray"), 0.3)
}
