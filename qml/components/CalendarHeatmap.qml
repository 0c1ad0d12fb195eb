import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// A month of days coloured by the night's highest Snore Score; tapping a day selects it in the
// history controller. The shown month starts at today's and moves only with the chevrons. From
// the keyboard the month is one Tab stop, the arrow keys move between days and Space selects one.
Column {
    id: heat
    required property var viewModel
    /// Colours the days again after edits to the nights' scores.
    function refresh() { ++revision }
    property int revision: 0
    readonly property real cellWidth: (width - 6 * grid.columnSpacing) / 7
    spacing: Theme.smallSpacing

    CalendarMonth { id: month }

    /// The day the Tab key lands on: the selected one when it is in this month, else the first.
    readonly property int tabDay: {
        const list = month.daysInMonth
        let first = -1
        for (let i = 0; i < list.length; ++i) {
            if (!list[i])
                continue
            if (first < 0)
                first = i
            if (month.isSameDay(list[i], viewModel.selectedDate))
                return i
        }
        return first
    }
    function focusDay(index) {
        const cell = days.itemAt(index)
        if (cell && !cell.blank)
            cell.key.forceActiveFocus(Qt.TabFocusReason)
    }

    RowLayout {
        width: parent.width
        IconButton {
            objectName: "calendarPrevious"
            symbol: "chevron.left"
            symbolSize: 20
            text: Texts.t("Previous month", "Предыдущий месяц")
            onClicked: month.changeMonth(-1)
        }
        Label {
            objectName: "calendarTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: month.monthYearString
            font.pixelSize: 17
            font.bold: true
            color: Theme.text
        }
        IconButton {
            objectName: "calendarNext"
            symbol: "chevron.right"
            symbolSize: 20
            text: Texts.t("Next month", "Следующий месяц")
            onClicked: month.changeMonth(1)
        }
    }

    Grid {
        id: grid
        columns: 7
        columnSpacing: 4
        rowSpacing: 4
        Repeater {
            model: month.daysOfWeek
            Label {
                required property string modelData
                width: heat.cellWidth
                horizontalAlignment: Text.AlignHCenter
                text: modelData
                font.pixelSize: 11
                color: Theme.secondaryText
            }
        }
        Repeater {
            id: days
            model: month.daysInMonth
            delegate: Rectangle {
                id: cell
                property alias key: dayKey
                required property var modelData
                required property int index
                readonly property bool blank: !modelData
                readonly property bool today: !blank && month.isSameDay(modelData, month.today)
                readonly property bool selected: !blank && month.isSameDay(modelData, heat.viewModel.selectedDate)
                readonly property var heatColor: {
                    heat.viewModel.sessionCount // the colours follow every refetch and edit
                    heat.revision
                    return blank ? { "color": "clear", "opacity": 0 } : heat.viewModel.colorForDate(modelData)
                }
                objectName: blank ? "calendarBlank" : "calendarDay_" + month.dayOfMonth(modelData)
                width: heat.cellWidth
                height: 36
                radius: 6
                color: Theme.alpha(Theme.systemColor(heatColor.color), heatColor.opacity)
                border.width: selected ? 2 : 0
                border.color: Theme.systemColor("cyan")
                Label {
                    anchors.centerIn: parent
                    visible: !cell.blank
                    text: cell.blank ? "" : month.dayOfMonth(cell.modelData)
                    font.pixelSize: 12
                    font.bold: cell.today
                    color: cell.today ? Theme.systemColor("cyan") : Theme.text
                }
                Pressable {
                    id: dayKey
                    objectName: "dayKey"
                    visible: !cell.blank
                    // One Tab stop for the month; the arrow keys move between its days.
                    activeFocusOnTab: cell.index === heat.tabDay
                    Keys.onLeftPressed: heat.focusDay(cell.index - 1)
                    Keys.onRightPressed: heat.focusDay(cell.index + 1)
                    Keys.onUpPressed: heat.focusDay(cell.index - 7)
                    Keys.onDownPressed: heat.focusDay(cell.index + 7)
                    name: cell.blank ? "" : month.dayName(cell.modelData, Texts.english)
                    checkable: true
                    checked: cell.selected
                    onActivated: heat.viewModel.selectedDate = cell.modelData
                }
            }
        }
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: Theme.spacing
        Repeater {
            model: heat.viewModel.heatLegend()
            Row {
                required property var modelData
                spacing: 4
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 12; height: 12; radius: 3
                    color: Theme.alpha(Theme.systemColor(parent.modelData.color), parent.modelData.opacity)
                }
                Label {
                    text: parent.modelData.label
                    font.pixelSize: 11
                    color: Theme.secondaryText
                }
            }
        }
    }
}
