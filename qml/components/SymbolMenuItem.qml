import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// A menu item with its symbol before its text; a destructive one is red.
MenuItem {
    id: item
    property string symbol
    property bool destructive: false
    contentItem: RowLayout {
        spacing: Theme.smallSpacing
        Icon { name: item.symbol; size: 18; color: item.destructive ? Theme.systemColor("red") : Theme.accent }
        Label {
            Layout.fillWidth: true
            text: item.text
            color: item.destructive ? Theme.systemColor("red") : Theme.text
        }
    }
}
