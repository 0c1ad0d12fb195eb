import QtQuick
import Dormivox

// A score in large type with its label under it.
Column {
    property string formattedScore
    property string label
    property color color: Theme.text
    spacing: 4

    Text {
        objectName: "largeScore"
        anchors.horizontalCenter: parent.horizontalCenter
        text: formattedScore
        font.pixelSize: 64
        font.bold: true
        color: parent.color
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: label
        font.pixelSize: 17
        font.weight: Font.DemiBold
        color: Theme.secondaryText
    }
}
