import QtQuick
import Dormivox

// The breathing strip: one slice per segment in its breathing label's colour, with a legend.
Column {
    id: view
    property var viewModel
    property var texts // SessionDetailTexts
    spacing: 8

    Text {
        text: "BreathFlow"
        font.pixelSize: 15
        font.weight: Font.DemiBold
        color: Theme.text
    }
    BreathChart {
        objectName: "breathChart"
        width: parent.width
        height: 40 + 24 // the strip and its time labels
        viewModel: view.viewModel
        textColor: Theme.text
        secondaryColor: Theme.secondaryText
        gridColor: Theme.separator
    }
    Row {
        spacing: 12
        Repeater {
            model: view.texts.breathLegend
            LevelLegendItem {
                required property var modelData
                color: Theme.breathColor(modelData.raw)
                name: modelData.name
            }
        }
    }
}
