import QtQuick
import Dormivox

// The BreathFlow ring beside its verdict and the breathing disturbance index, with the
// medical disclaimer under them.
Column {
    id: gauge
    objectName: "breathFlowGauge"
    property var texts // SessionDetailTexts
    width: parent ? parent.width : 0
    spacing: 12

    Row {
        spacing: 24

        ScoreGaugeView {
            score: texts.breathFlowScore
            formattedScore: texts.formattedBreathFlowScore
            title: "BreathFlow"
            unit: "%"
            color: Theme.systemColor(texts.breathFlowStable ? "green" : "orange")
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            Row {
                spacing: 6
                Icon {
                    name: texts.breathFlowStable ? "checkmark.circle.fill" : "exclamationmark.triangle.fill"
                    color: Theme.systemColor(texts.breathFlowStable ? "green" : "orange")
                    size: 16
                }
                Text {
                    objectName: "breathFlowVerdict"
                    text: texts.breathFlowStable ? Texts.t("Stable", "Стабильное") : Texts.t("Unstable", "Нестабильное")
                    color: Theme.systemColor(texts.breathFlowStable ? "green" : "orange")
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }
            }
            Row {
                spacing: 6
                Icon {
                    name: "lungs.fill"
                    color: Theme.systemColor(texts.bdiElevated ? "red" : "blue")
                    size: 16
                }
                Text {
                    objectName: "bdiText"
                    text: texts.formattedBdi
                    color: texts.bdiElevated ? Theme.systemColor("red") : Theme.text
                    font.pixelSize: 15
                }
            }
            Text {
                objectName: "bdiElevated"
                visible: texts.bdiElevated
                text: Texts.t("Elevated", "Повышенный")
                color: Theme.systemColor("red")
                font.pixelSize: 12
            }
        }
    }

    DisclaimerBanner { width: gauge.width }
}
