import QtQuick
import Dormivox

// A symbol that acts as a button; dimmed while disabled.
Item {
    id: button
    property string icon
    property real size: 24
    property color tint: Theme.text
    signal clicked()
    width: size; height: size
    opacity: enabled ? 1 : 0.3

    Icon { anchors.centerIn: parent; name: button.icon; size: button.size; color: button.tint }
    TapHandler { enabled: button.enabled; onTapped: button.clicked() }
}
