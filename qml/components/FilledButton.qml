import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// A full-width button on a colour or a gradient, with an optional trailing symbol; Enter or Space
// presses it when it has the keyboard focus.
AbstractButton {
    id: button
    property color fill: Theme.systemColor("cyan")
    /// When set, a left-to-right gradient from `fill` to this colour.
    property color gradientEnd: "transparent"
    property color textColor: "white"
    property string trailingSymbol
    property real cornerRadius: 14

    implicitHeight: 52
    focusPolicy: Qt.StrongFocus
    font.pixelSize: 17
    font.weight: Font.DemiBold
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        radius: button.cornerRadius
        color: button.fill
        opacity: button.down ? 0.75 : 1
        gradient: button.gradientEnd.a > 0 ? horizontal : null
        border.width: button.visualFocus ? 2 : 0
        border.color: "white"
        Gradient {
            id: horizontal
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: button.fill }
            GradientStop { position: 1; color: button.gradientEnd }
        }
    }
    contentItem: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        Label {
            text: button.text
            font: button.font
            color: button.textColor
        }
        Icon {
            visible: button.trailingSymbol !== ""
            name: button.trailingSymbol
            size: 18
            color: button.textColor
        }
        Item { Layout.fillWidth: true }
    }
}
