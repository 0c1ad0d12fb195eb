import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// Every stored night: a searchable list in month sections or a calendar heat map with the nights
// of the chosen day. A night opens its results; a row can be deleted (swipe, right-click, Delete).
ScreenPage {
    id: screen
    objectName: "historyScreen"
    title: Texts.t("History", "История")

    /// The controller, for the screenshots' states.
    readonly property alias viewModel: history

    HistoryViewModel { id: history }

    // Each showing of the tab reloads the nights (once while the screen is being built).
    property bool built: false
    onVisibleChanged: if (visible && built) history.fetchSessions()
    Component.onCompleted: {
        built = true
        history.fetchSessions()
    }

    function openNight(id) { detailSheet.show(id) }
    function closeNight() { detailSheet.close() }
    function askDelete(id) { deleteDialog.ask(id) }
    /// The open sheet edits the very night objects the rows show: they are re-read, not fetched.
    function showEdits() {
        nightList.refresh()
        if (calendarLoader.item)
            calendarLoader.item.refresh()
    }

    leadingToolbar: IconButton {
        objectName: "calendarToggle"
        symbol: history.showCalendarView ? "list.bullet" : "calendar"
        text: history.showCalendarView ? Texts.t("List", "Список") : Texts.t("Calendar", "Календарь")
        onClicked: history.showCalendarView = !history.showCalendarView
    }
    toolbar: IconButton {
        id: menuButton
        objectName: "historyMenuButton"
        symbol: "ellipsis.circle"
        text: Texts.t("More actions", "Другие действия")
        onClicked: historyMenu.popup(this, 0, height)
        HistoryMenu {
            id: historyMenu
            viewModel: history
            onExportRequested: csvShare.open(menuButton)
        }
    }

    EmptyStateView {
        objectName: "historyEmpty"
        anchors.centerIn: parent
        visible: history.sessionCount === 0
        symbol: "moon.zzz"
        title: Texts.t("No records", "Нет записей")
        message: Texts.t("Start your first sleep recording", "Начните первую запись сна")
    }

    ColumnLayout {
        anchors.fill: parent
        visible: history.sessionCount > 0
        spacing: Theme.smallSpacing

        TextField {
            id: search
            objectName: "historySearch"
            Accessible.name: placeholderText
            Layout.fillWidth: true
            Layout.leftMargin: Theme.spacing
            Layout.rightMargin: Theme.spacing
            placeholderText: Texts.t("Search notes", "Поиск по заметкам")
            text: history.searchText
            onTextEdited: history.searchText = text
            Keys.onEscapePressed: focus = false
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            NightList {
                id: nightList
                objectName: "historyList"
                anchors.fill: parent
                visible: !history.showCalendarView
                viewModel: history
                onOpenRequested: (id) => screen.openNight(id)
                onDeleteRequested: (id) => screen.askDelete(id)
            }

            // Made anew each time the calendar is shown, so that it starts at the current month.
            Loader {
                id: calendarLoader
                anchors.fill: parent
                active: history.showCalendarView
                sourceComponent: Flickable {
                    objectName: "calendarView"
                    clip: true
                    contentWidth: width
                    contentHeight: calendarColumn.height + Theme.spacing
                    function refresh() {
                        heatmap.refresh()
                        dayNights.refresh()
                    }
                    Column {
                        id: calendarColumn
                        x: Theme.spacing
                        width: parent.width - 2 * Theme.spacing
                        spacing: 16
                        CalendarHeatmap {
                            id: heatmap
                            width: parent.width
                            viewModel: history
                        }
                        DayNights {
                            id: dayNights
                            width: parent.width
                            viewModel: history
                            onOpenRequested: (id) => screen.openNight(id)
                        }
                    }
                }
            }
        }
    }

    Shortcut {
        sequences: [StandardKey.Find]
        enabled: screen.visible && history.sessionCount > 0
        onActivated: search.forceActiveFocus()
    }

    // The CSV of every night is written only when "Save a copy…" or "Open folder" is picked.
    ShareMenu {
        id: csvShare
        objectName: "historyShare"
        startMakingFile: () => { if (!Exports.makeAllNightsCSV()) csvShare.fileMade("") }
    }
    Connections {
        target: Exports
        function onAllNightsCSVMade(path) { csvShare.fileMade(path) }
    }
    NightDetailSheet {
        id: detailSheet
        onNightEdited: Qt.callLater(screen.showEdits)
    }

    DeleteNightDialog {
        id: deleteDialog
        onDeleteRequested: (id, audioOnly) => history.deleteSessionById(id, audioOnly)
    }
}
