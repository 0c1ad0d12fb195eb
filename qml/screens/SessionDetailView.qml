import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Dialogs
import Dormivox

// The results of one finished night. Opened from the history list, or right after a night with
// `openedAfterNight` (which shows the Close button); `closed()` asks the opener to close it.
Rectangle {
    id: screen
    objectName: "sessionDetailView"
    property string sessionId
    property bool openedAfterNight: false
    /// What failed to be stored of the night just ended; shown above its results.
    property string storageProblem
    signal closed()
    /// The night's rating, notes or scores were changed here (and saved); not sent for loading it.
    signal edited()
    // Screen-local flags: "Adjust time" raises its flag; nothing reacts to it yet.
    property bool showExportSheet: false
    property bool showAdjustTime: false
    property bool showNotes: false
    color: Theme.background
    focus: true
    Keys.onEscapePressed: screen.closed()

    ResultsViewModel { id: results; sessionId: screen.sessionId }
    SessionDetailTexts { id: nightTexts; viewModel: results }

    // The controller also announces these while it loads the night, before this screen is done.
    property bool loaded: false
    Component.onCompleted: loaded = true
    Connections {
        target: results
        enabled: screen.loaded
        function onRestRatingChanged() { screen.edited() }
        function onNotesChanged() { screen.edited() }
        function onSessionChanged() { screen.edited() }
    }

    Item {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 48
        ToolButton {
            objectName: "closeButton"
            visible: screen.openedAfterNight
            anchors { left: parent.left; leftMargin: Theme.smallSpacing; verticalCenter: parent.verticalCenter }
            text: Texts.t("Close", "Закрыть")
            onClicked: screen.closed()
        }
        Text {
            objectName: "screenTitle"
            anchors.centerIn: parent
            text: Texts.t("Session Results", "Результаты сессии")
            font.pixelSize: 17
            font.weight: Font.DemiBold
            color: Theme.text
        }
        ResultsMenu {
            anchors { right: parent.right; rightMargin: Theme.smallSpacing; verticalCenter: parent.verticalCenter }
            viewModel: results
            onAdjustTime: screen.showAdjustTime = true
        }
    }

    Flickable {
        id: scroller
        objectName: "resultsScroller"
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        contentHeight: sections.implicitHeight + 2 * Theme.spacing
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: sections
            x: Theme.spacing; y: Theme.spacing
            width: scroller.width - 2 * Theme.spacing
            spacing: 20

            ProblemBanner {
                objectName: "resultsStorageProblem"
                width: parent.width
                text: screen.storageProblem
            }
            ResultsHeader { texts: nightTexts }
            DetailCard {
                LargeScoreView {
                    anchors.horizontalCenter: parent.horizontalCenter
                    formattedScore: nightTexts.formattedSnoreScore
                    label: "Snore Score"
                    color: Theme.systemColor(nightTexts.snoreScoreColor)
                }
            }
            SnoreChartView {
                viewModel: results
                texts: nightTexts
                onSegmentTapped: (startTime) => results.playSampleNearSegment(startTime)
            }
            DetailCard {
                spacing: 12
                BreathFlowGaugeView { texts: nightTexts }
                RowLayout {
                    width: parent.width
                    spacing: 6
                    Icon { name: "wind"; size: 16; color: Theme.systemColor("cyan") }
                    Text {
                        Layout.fillWidth: true
                        Layout.minimumWidth: 0
                        text: Texts.t("Breathing rate", "Дыхательная частота")
                        elide: Text.ElideRight // the value stays whole in a narrow window
                        font.pixelSize: 15
                        color: Theme.text
                    }
                    Text { objectName: "breathingRate"; text: nightTexts.formattedBreathingRate; font.pixelSize: 15; font.weight: Font.DemiBold; color: Theme.text }
                }
                BreathFlowChartView { width: parent.width; viewModel: results; texts: nightTexts }
            }
            BreakdownCard { texts: nightTexts }
            DetailCard {
                SectionHeading { text: Texts.t("Audio files", "Аудиофайлы") }
                AudioPlayerControlView {
                    objectName: "audioPlayer"
                    width: parent.width
                    visible: results.sampleCount > 0
                    viewModel: results
                    texts: nightTexts
                }
                Text {
                    objectName: "noSamples"
                    visible: results.sampleCount === 0
                    text: Texts.t("No recorded samples", "Нет записанных образцов")
                    font.pixelSize: 15
                    color: Theme.secondaryText
                }
            }
            DetailCard {
                SectionHeading { text: Texts.t("How did you sleep?", "Как вы выспались?") }
                StarRatingView {
                    objectName: "restRating"
                    rating: results.restRating
                    maxRating: 5
                    starSize: 32
                    onRated: (value) => results.saveRestRating(value)
                }
            }
            NotesCard { viewModel: results }
            CatalogCard {
                objectName: "factorsCard"
                visible: nightTexts.hasFactors
                heading: Texts.t("Factors", "Факторы")
                chips: nightTexts.factorChips
                tint: Theme.systemColor("orange")
            }
            CatalogCard {
                objectName: "remediesCard"
                visible: nightTexts.hasRemedies
                heading: Texts.t("Remedies", "Средства")
                chips: nightTexts.remedyChips
                tint: Theme.systemColor("green")
            }
        }
    }
}
