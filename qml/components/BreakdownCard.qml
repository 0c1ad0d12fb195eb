import QtQuick
import Dormivox

// Time per snoring level with a bar each, and the total snoring time.
DetailCard {
    property var texts // SessionDetailTexts
    spacing: 10

    SectionHeading { text: Texts.t("Breakdown", "Распределение") }
    Repeater {
        model: texts.breakdown
        Column {
            required property var modelData
            width: parent.width
            spacing: 4
            Row {
                spacing: 8
                Rectangle { width: 12; height: 12; radius: 6; color: Theme.levelColor(modelData.level); anchors.verticalCenter: parent.verticalCenter }
                Text { text: modelData.name; font.pixelSize: 15; color: Theme.text }
                Text { objectName: "breakdownMinutes"; text: modelData.formattedMinutes; font.pixelSize: 15; color: Theme.text }
                Text { text: modelData.formattedShare; font.pixelSize: 15; color: Theme.secondaryText }
            }
            Rectangle {
                width: parent.width; height: 6; radius: 3
                color: Theme.alpha(Theme.levelColor(modelData.level), 0.3)
                Rectangle { width: parent.width * modelData.fraction; height: 6; radius: 3; color: Theme.levelColor(modelData.level) }
            }
        }
    }
    Row {
        spacing: 8
        Text { text: Texts.t("Total snoring time", "Общее время храпа"); font.pixelSize: 15; color: Theme.text }
        Text { objectName: "totalSnore"; text: texts.formattedTotalSnore; font.pixelSize: 15; font.weight: Font.DemiBold; color: Theme.text }
    }
}
