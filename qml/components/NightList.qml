import QtQuick
import QtQuick.Controls
import Dormivox

// The searched nights in month sections. Each row opens its night; its delete is a swipe, a
// right-click menu or the Delete key on the current row.
ListView {
    id: list
    required property var viewModel
    signal openRequested(string id)
    signal deleteRequested(string id)

    clip: true
    keyNavigationEnabled: true
    currentIndex: -1
    reuseItems: true
    model: HistoryRows { id: rows; viewModel: list.viewModel }
    /// Shows edits made to the listed nights (see HistoryRows.refresh).
    function refresh() { rows.refresh() }

    Keys.onDeletePressed: if (currentIndex >= 0) deleteRequested(rows.sessionIdAt(currentIndex))
    Keys.onReturnPressed: if (currentIndex >= 0) openRequested(rows.sessionIdAt(currentIndex))

    section.property: "section"
    section.delegate: Label {
        required property string section
        width: ListView.view.width
        leftPadding: Theme.spacing + 4
        topPadding: Theme.spacing
        bottomPadding: 4
        text: section
        font.pixelSize: 13
        font.bold: true
        color: Theme.secondaryText
    }

    delegate: SwipeDelegate {
        id: rowItem
        required property int index
        required property string sessionId
        required property string dayText
        required property string durationText
        required property int rating
        required property string scoreText
        required property string scoreColor
        required property string breathText
        required property bool breathGood
        objectName: "nightRow_" + index
        Accessible.name: [dayText, durationText, scoreText, breathText].join(", ")
        x: Theme.spacing
        width: ListView.view.width - 2 * Theme.spacing
        highlighted: ListView.isCurrentItem && list.activeFocus
        background: Rectangle {
            color: rowItem.down ? Theme.separator : Theme.secondaryBackground
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.separator }
        }
        contentItem: NightRow {
            dayText: rowItem.dayText
            durationText: rowItem.durationText
            rating: rowItem.rating
            scoreText: rowItem.scoreText
            scoreColor: rowItem.scoreColor
            breathText: rowItem.breathText
            breathGood: rowItem.breathGood
        }
        swipe.right: Rectangle {
            objectName: "swipeDelete"
            width: 88
            height: parent.height
            anchors.right: parent.right
            color: Theme.systemColor("red")
            Column {
                anchors.centerIn: parent
                Icon { anchors.horizontalCenter: parent.horizontalCenter; name: "trash"; color: "white" }
                Label { text: Texts.t("Delete", "Удалить"); color: "white"; font.pixelSize: 12 }
            }
            // The delegate filters the presses of its swipe items; taps arrive through this.
            SwipeDelegate.onClicked: {
                rowItem.swipe.close()
                list.deleteRequested(rowItem.sessionId)
            }
        }
        /// The right-click menu.
        readonly property alias contextMenu: rowMenu
        ListView.onPooled: swipe.close()
        onClicked: {
            list.currentIndex = index
            list.openRequested(sessionId)
        }
        RightClickMenu {
            menu: rowMenu
            onTapped: list.currentIndex = rowItem.index
        }
        PlainMenu {
            id: rowMenu
            MenuItem {
                objectName: "rowMenuDelete"
                text: Texts.t("Delete", "Удалить")
                onTriggered: list.deleteRequested(rowItem.sessionId)
            }
        }
    }
}
