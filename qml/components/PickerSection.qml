import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// One section of the factors picker: a coloured header, then a grid of adaptive columns (at least
// 100 points wide) holding the item tiles and the add tile.
ColumnLayout {
    id: section
    property string kind // "factor" or "remedy": the prefix of the tiles' object names
    property string title
    property string headerIcon
    property color sectionColor
    property var tiles: []
    property var selectedIDs: []
    property real gridWidth: width // the width the tiles share (given by the sheet)
    signal toggled(string id)
    signal addRequested()
    spacing: 12

    Row {
        spacing: Theme.smallSpacing
        Icon { name: section.headerIcon; size: 18; color: section.sectionColor }
        Label { text: section.title; font.pixelSize: 17; font.bold: true; color: section.sectionColor }
    }
    GridLayout {
        id: grid
        Layout.fillWidth: true
        columns: Math.max(1, Math.floor((section.gridWidth + 12) / (100 + 12)))
        columnSpacing: 12
        rowSpacing: 12

        Repeater {
            model: section.tiles
            ItemTile {
                required property var modelData
                objectName: section.kind + "Tile_" + modelData.id
                Layout.fillWidth: true
                Layout.preferredWidth: 1 // equal columns
                symbol: modelData.icon
                label: modelData.name
                sectionColor: section.sectionColor
                selected: section.selectedIDs.indexOf(modelData.id) >= 0
                onClicked: section.toggled(modelData.id)
            }
        }
        ItemTile {
            objectName: section.kind + "AddTile"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            symbol: "plus.circle.fill"
            iconColor: Theme.systemColor("blue")
            label: Texts.t("Add", "Добавить")
            onClicked: section.addRequested()
        }
    }
}
