import QtQuick
import QtQuick.Controls
import Dormivox

// A tool button drawn as a symbol alone. Its `text` is not drawn: it names the button for a
// screen reader and shows as a tooltip under the pointer.
ToolButton {
    id: button
    property string symbol
    property real symbolSize: 22
    property color tint: Theme.accent
    contentItem: Icon { name: button.symbol; size: button.symbolSize; color: button.tint }
    ToolTip.visible: hovered && text !== ""
    ToolTip.delay: 600
    ToolTip.text: text
}
