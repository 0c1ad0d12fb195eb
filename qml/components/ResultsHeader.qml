import QtQuick
import Dormivox

// The night's date, its start and end times, and its length.
DetailCard {
    property var texts // SessionDetailTexts
    spacing: 6

    Text {
        objectName: "nightDate"
        text: texts.formattedDate
        font.pixelSize: 15
        color: Theme.secondaryText
    }
    Row {
        spacing: 6
        Icon { name: "moon.fill"; size: 16; color: Theme.systemColor("indigo") }
        Text { objectName: "startTime"; text: texts.formattedStartTime; font.pixelSize: 17; color: Theme.text }
        Text { text: "—"; font.pixelSize: 17; color: Theme.secondaryText }
        Icon { visible: texts.hasEndDate; name: "sun.max.fill"; size: 16; color: Theme.systemColor("orange") }
        Text { objectName: "endTime"; visible: texts.hasEndDate; text: texts.formattedEndTime; font.pixelSize: 17; color: Theme.text }
    }
    Text {
        objectName: "duration"
        text: texts.formattedDuration
        font.pixelSize: 17
        font.weight: Font.DemiBold
        color: Theme.text
    }
}
