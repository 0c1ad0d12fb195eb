import QtQuick
import Dormivox

// The card of the review screens: secondary background under a faint wash of the skin's accent,
// with a thin accent outline.
Rectangle {
    radius: Theme.cardRadius
    color: Theme.secondaryBackground
    Rectangle {
        anchors.fill: parent
        radius: parent.radius
        color: Theme.alpha(Theme.accent, 0.08)
        border.color: Theme.alpha(Theme.accent, 0.18)
        border.width: 1
    }
}
