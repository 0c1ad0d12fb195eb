import QtQuick
import QtQuick.Controls
import Dormivox

// A symbol that acts as a button; dimmed while disabled. Reached with Tab and pressed with Space
// or Enter; its `text` is not drawn but names it for a screen reader and as a tooltip.
AbstractButton {
    id: button
    property string symbol
    property real size: 24
    property color tint: Theme.text
    implicitWidth: size
    implicitHeight: size
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : 0.3
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    ToolTip.visible: hovered && text !== ""
    ToolTip.delay: 600
    ToolTip.text: text

    contentItem: Icon { name: button.symbol; size: button.size; color: button.tint; horizontalAlignment: Text.AlignHCenter }
    background: Rectangle {
        // The keyboard's place: a ring around the symbol.
        anchors.centerIn: parent
        width: button.size + 8; height: width; radius: width / 2
        color: "transparent"
        border.width: button.visualFocus ? 2 : 0
        border.color: Theme.accent
    }
}
