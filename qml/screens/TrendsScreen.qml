import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// How the nights of a period develop: summary figures, three charts and the effects of factors
// and remedies on the Snore Score.
ScreenPage {
    id: screen
    objectName: "trendsScreen"
    title: Texts.t("Trends", "Тренды")

    TrendsViewModel {
        id: trends
        onSelectedTimeRangeChanged: updateTrends()
    }
    TrendsTexts { id: texts; viewModel: trends }

    // Each showing of the tab reloads the nights (once while the screen is being built).
    property bool built: false
    onVisibleChanged: if (visible && built) trends.fetchSessions()
    Component.onCompleted: {
        built = true
        trends.fetchSessions()
    }

    EmptyStateView {
        objectName: "trendsEmpty"
        anchors.centerIn: parent
        visible: trends.sessionCount === 0
        symbol: "chart.line.uptrend.xyaxis"
        title: Texts.t("Not enough data", "Недостаточно данных")
        message: Texts.t("Record several nights for analytics", "Запишите несколько ночей для аналитики")
    }

    Flickable {
        objectName: "trendsContent"
        anchors.fill: parent
        visible: trends.sessionCount > 0
        clip: true
        contentWidth: width
        contentHeight: column.height + Theme.largeSpacing

        ColumnLayout {
            id: column
            x: Theme.spacing
            width: parent.width - 2 * Theme.spacing
            spacing: 20

            PeriodPicker {
                Layout.fillWidth: true
                names: texts.timeRangeNames
                currentIndex: trends.selectedTimeRange
                onPicked: (index) => trends.selectedTimeRange = index
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.smallSpacing
                SummaryCard {
                    objectName: "snoreCard"
                    symbol: "speaker.wave.3.fill"
                    symbolColor: Theme.systemColor("orange")
                    value: texts.formattedAverageSnoreScore
                    title: Texts.t("Avg Snore Score", "Ср. Snore Score")
                    Icon {
                        objectName: "changeArrow"
                        name: texts.changeRising ? "arrow.up.right" : "arrow.down.right"
                        size: 12
                        color: Theme.systemColor(texts.changeRising ? "red" : "green")
                    }
                    Label {
                        objectName: "changeText"
                        text: texts.formattedChange
                        font.pixelSize: 12
                        color: Theme.systemColor(texts.changeRising ? "red" : "green")
                    }
                }
                SummaryCard {
                    objectName: "breathCard"
                    symbol: "lungs.fill"
                    symbolColor: Theme.systemColor(texts.breathFlowGood ? "green" : "orange")
                    value: texts.formattedAverageBreathFlow
                    title: Texts.t("Avg BreathFlow", "Ср. BreathFlow")
                }
                SummaryCard {
                    objectName: "ratingCard"
                    symbol: "star.fill"
                    symbolColor: Theme.systemColor("yellow")
                    value: texts.formattedAverageRestRating
                    title: Texts.t("Avg rating", "Ср. оценка")
                }
            }

            ChartSection {
                Layout.fillWidth: true
                title: "Snore Score"
                chartHeight: 200
                TrendChart {
                    objectName: "snoreChart"
                    anchors.fill: parent
                    viewModel: trends
                    series: TrendChart.SnoreScore
                    kind: TrendChart.Line
                    color: Theme.systemColor("orange")
                    labelColor: Theme.secondaryText
                    gridColor: Theme.separator
                }
            }
            ChartSection {
                Layout.fillWidth: true
                title: "BreathFlow"
                chartHeight: 150
                TrendChart {
                    objectName: "breathChart"
                    anchors.fill: parent
                    viewModel: trends
                    series: TrendChart.BreathFlow
                    kind: TrendChart.Area
                    yMinimum: 0
                    yMaximum: 100
                    color: Theme.systemColor("green")
                    labelColor: Theme.secondaryText
                    gridColor: Theme.separator
                }
                // The "Stable" threshold: 90 of 100, a tenth of the chart's height below its top.
                Rectangle {
                    objectName: "breathThreshold"
                    y: parent.height / 10
                    width: parent.width
                    height: 1
                    color: Theme.alpha(Theme.systemColor("green"), 0.5)
                }
            }
            ChartSection {
                Layout.fillWidth: true
                title: Texts.t("Sleep Quality", "Качество сна")
                chartHeight: 120
                TrendChart {
                    objectName: "ratingChart"
                    anchors.fill: parent
                    viewModel: trends
                    series: TrendChart.RestRating
                    kind: TrendChart.Bars
                    yMinimum: 0
                    yMaximum: 5
                    color: Theme.systemColor("yellow")
                    labelColor: Theme.secondaryText
                    gridColor: Theme.separator
                }
            }

            EffectSection {
                objectName: "factorSection"
                Layout.fillWidth: true
                title: Texts.t("Factor impact", "Влияние факторов")
                symbol: "exclamationmark.triangle.fill"
                tint: Theme.systemColor("orange")
                rows: texts.factorRows
            }
            EffectSection {
                objectName: "remedySection"
                Layout.fillWidth: true
                title: Texts.t("Remedy impact", "Влияние средств")
                symbol: "cross.case.fill"
                tint: Theme.systemColor("green")
                rows: texts.remedyRows
            }
        }
    }
}
