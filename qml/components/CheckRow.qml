import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// A list row of the sheets: icon and name, an optional marker, and a check mark when chosen.
ItemDelegate {
    id: row
    property string symbol
    property color iconColor: Theme.accent
    property string label
    property string marker: ""
    property color markerColor: Theme.accent
    property bool chosen: false
    property color checkColor: Theme.accent
    Layout.fillWidth: true
    Accessible.name: label
    Accessible.checkable: true
    Accessible.checked: chosen
    background: Rectangle { color: row.down ? Theme.separator : Theme.secondaryBackground }
    contentItem: RowLayout {
        spacing: Theme.spacing
        Icon { name: row.symbol; size: 20; color: row.iconColor; Layout.preferredWidth: 28 }
        Label { text: row.label; color: Theme.text; Layout.fillWidth: true; elide: Text.ElideRight }
        Icon { objectName: row.objectName + "Marker"; visible: row.marker.length > 0; name: row.marker; size: 18; color: row.markerColor }
        Icon { objectName: row.objectName + "Check"; visible: row.chosen; name: "checkmark"; size: 18; color: row.checkColor }
    }
}
