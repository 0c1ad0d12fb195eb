import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// One night in the history: date, duration and rest stars on the left; Snore Score and the
// BreathFlow score on the right.
RowLayout {
    id: row
    property string dayText
    property string durationText
    property int rating: -1
    property string scoreText
    property string scoreColor
    property string breathText
    property bool breathGood
    spacing: 12

    ColumnLayout {
        Layout.fillWidth: true
        Layout.topMargin: 4
        Layout.bottomMargin: 4
        spacing: 2
        Label {
            objectName: "nightDay"
            Layout.fillWidth: true
            text: row.dayText
            font.bold: true
            color: Theme.text
            elide: Text.ElideRight
        }
        Row {
            spacing: 6
            Label {
                objectName: "nightDuration"
                text: row.durationText
                font.pixelSize: 12
                color: Theme.secondaryText
            }
            Row {
                objectName: "nightStars"
                visible: row.rating >= 0
                anchors.verticalCenter: parent.verticalCenter
                spacing: 1
                Repeater {
                    model: 5
                    Icon {
                        required property int index
                        name: row.rating >= index + 1 ? "star.fill" : "star"
                        size: 8
                        color: Theme.systemColor("yellow")
                    }
                }
            }
        }
    }
    ColumnLayout {
        spacing: 0
        Label {
            objectName: "nightScore"
            Layout.alignment: Qt.AlignRight
            text: row.scoreText
            font.pixelSize: 22
            font.bold: true
            color: Theme.systemColor(row.scoreColor)
        }
        Label {
            objectName: "nightBreath"
            Layout.alignment: Qt.AlignRight
            text: row.breathText
            font.pixelSize: 11
            color: Theme.systemColor(row.breathGood ? "green" : "orange")
        }
    }
}
