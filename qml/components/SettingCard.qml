import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// A tappable card of the preparation face: icon, title and value, and a chevron.
ItemDelegate {
    id: card
    property string symbol
    property color iconColor: Theme.accent
    property string title
    property string value
    padding: Theme.spacing
    Accessible.name: title + ", " + value
    background: Rectangle {
        radius: Theme.cardRadius
        color: card.down ? Theme.alpha(Theme.secondaryBackground, 0.7) : Theme.secondaryBackground
    }
    contentItem: RowLayout {
        spacing: Theme.spacing
        Icon { name: card.symbol; size: 24; color: card.iconColor; Layout.preferredWidth: 32 }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Label { text: card.title; color: Theme.text; font.pixelSize: 16; font.weight: Font.Medium }
            Label {
                objectName: card.objectName + "Value"
                text: card.value
                color: Theme.secondaryText
                font.pixelSize: 13
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
        Icon { name: "chevron.right"; size: 18; color: Theme.secondaryText }
    }
}
