import QtQuick
import Dormivox

// The night's factors or remedies as chips; ids of custom items show none.
DetailCard {
    id: card
    property string heading
    property var chips
    property color tint

    SectionHeading { text: heading }
    FlowLayout {
        width: parent.width
        Repeater {
            model: chips
            CatalogChip {
                required property var modelData
                name: modelData.name
                icon: modelData.icon
                tint: card.tint
            }
        }
    }
}
