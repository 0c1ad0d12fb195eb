import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// A menu item with its symbol before its text.
MenuItem {
    id: item
    property string symbol
    contentItem: RowLayout {
        spacing: Theme.smallSpacing
        Icon { name: item.symbol; size: 18; color: Theme.accent }
        Label { Layout.fillWidth: true; text: item.text; color: Theme.text }
    }
}
