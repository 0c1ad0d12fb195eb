import QtQuick
import Dormivox

// The night chart: a bar per snoring segment over the night's clock; a tap selects the nearest
// bar and asks for its clip.
DetailCard {
    id: card
    property var viewModel
    property var texts // SessionDetailTexts
    signal segmentTapped(real startTime)
    spacing: 8

    Text {
        text: Texts.t("Night chart", "График ночи")
        font.pixelSize: 17
        font.weight: Font.DemiBold
        color: Theme.text
    }
    SnoreChart {
        id: chart
        objectName: "snoreChart"
        width: parent.width
        height: 200
        viewModel: card.viewModel
        textColor: Theme.text
        secondaryColor: Theme.secondaryText
        gridColor: Theme.separator
        onSegmentTapped: (startTime) => card.segmentTapped(startTime)
        TapHandler { onTapped: (point) => chart.tapAt(point.position.x) }
        Rectangle {
            objectName: "selectedBar"
            visible: chart.hasSelection
            x: chart.selectedBar.x
            y: chart.selectedBar.y
            width: chart.selectedBar.width
            height: chart.selectedBar.height
            color: chart.selectedLevelColor
        }
    }
    Row {
        objectName: "selectionLine"
        visible: chart.hasSelection
        spacing: 6
        Text { text: chart.selectedTime; font.pixelSize: 12; color: Theme.secondaryText }
        Text { text: "•"; font.pixelSize: 12; color: Theme.secondaryText }
        Text { text: chart.selectedLevelName; font.pixelSize: 12; color: chart.selectedLevelColor }
        Text { text: "•"; font.pixelSize: 12; color: Theme.secondaryText }
        Text { text: chart.selectedEnergy; font.pixelSize: 12; color: Theme.secondaryText }
        Icon { name: "play.circle.fill"; size: 14; color: Theme.systemColor("cyan") }
        Text { text: Texts.t("Playing", "Воспроизведение"); font.pixelSize: 12; color: Theme.systemColor("cyan") }
    }
    Flow {
        width: parent.width
        spacing: 12
        Repeater {
            model: card.texts.snoreLegend
            LevelLegendItem {
                required property var modelData
                color: Theme.levelColor(modelData.raw)
                name: modelData.name
            }
        }
    }
}
