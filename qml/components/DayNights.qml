import QtQuick
import QtQuick.Controls
import Dormivox

// The nights of the day chosen in the calendar, whatever the search, as cards.
Column {
    id: dayNights
    required property var viewModel
    signal openRequested(string id)
    spacing: Theme.smallSpacing
    /// Shows edits made to the day's nights (see HistoryRows.refresh).
    function refresh() { nights.refresh() }

    Label {
        objectName: "noNightsForDay"
        visible: nights.count === 0
        text: Texts.t("No records for this day", "Нет записей за этот день")
        color: Theme.secondaryText
    }
    Repeater {
        model: HistoryRows {
            id: nights
            viewModel: dayNights.viewModel
            day: dayNights.viewModel.selectedDate
        }
        delegate: TintedCard {
            id: card
            required property int index
            required property string sessionId
            required property string dayText
            required property string durationText
            required property int rating
            required property string scoreText
            required property string scoreColor
            required property string breathText
            required property bool breathGood
            objectName: "dayNight_" + index
            width: dayNights.width
            height: content.implicitHeight + 2 * Theme.spacing
            NightRow {
                id: content
                anchors { fill: parent; margins: Theme.spacing }
                dayText: card.dayText
                durationText: card.durationText
                rating: card.rating
                scoreText: card.scoreText
                scoreColor: card.scoreColor
                breathText: card.breathText
                breathGood: card.breathGood
            }
            Pressable {
                name: [card.dayText, card.durationText, card.scoreText, card.breathText].join(", ")
                onActivated: dayNights.openRequested(card.sessionId)
            }
        }
    }
}
