import QtQuick
import Dormivox

// Makes its parent a button for the keyboard and a screen reader as a tap makes it one for the
// pointer: Tab reaches it, Space or Enter presses it, a ring shows where the keyboard is, and a
// screen reader announces it by `name`.
Item {
    id: pressable
    property string name
    property bool checkable: false
    property bool checked: false
    signal activated()
    anchors.fill: parent
    activeFocusOnTab: enabled
    Accessible.role: Accessible.Button
    Accessible.name: name
    Accessible.focusable: true
    Accessible.checkable: checkable
    Accessible.checked: checked
    Accessible.onPressAction: activated()
    Keys.onSpacePressed: activated()
    Keys.onReturnPressed: activated()
    Keys.onEnterPressed: activated()

    TapHandler { onTapped: pressable.activated() }
    Rectangle {
        anchors { fill: parent; margins: -3 }
        radius: 6
        color: "transparent"
        visible: pressable.activeFocus
        border.width: 2
        border.color: Theme.accent
    }
}
