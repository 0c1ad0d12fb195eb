import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// Before a night: what tonight brings (factors, sleep sound, alarm) and the start button; a night
// that could not start says why above the button.
Flickable {
    id: face
    objectName: "preparationFace"
    signal openFactors()
    signal openSleepSounds()
    signal openAlarm()
    contentHeight: column.height + (compact ? Theme.smallSpacing : Theme.largeSpacing)
    clip: true
    // In the smallest window the face draws tighter, so the start button is in sight unscrolled.
    readonly property bool compact: height < 500

    ColumnLayout {
        id: column
        width: Math.min(face.width - 2 * Theme.spacing, 520)
        x: (face.width - width) / 2
        spacing: face.compact ? Theme.smallSpacing : Theme.spacing

        Icon {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: face.compact ? Theme.smallSpacing : Theme.largeSpacing
            name: "moon.zzz.fill"; size: face.compact ? 44 : 72; color: Theme.accent
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: Texts.t("Ready for sleep?", "Готовы ко сну?")
            font.pixelSize: 26; font.bold: true; color: Theme.text
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: Texts.t("Configure settings and start recording", "Настройте параметры и начните запись")
            color: Theme.secondaryText
        }
        SettingCard {
            objectName: "factorsCard"
            Layout.fillWidth: true
            symbol: "list.bullet.clipboard.fill"; iconColor: Theme.systemColor("purple")
            title: Texts.t("Factors", "Факторы")
            value: RecordRules.factorsValue(RecordViewModel.selectedFactorIDs.length
                                            + RecordViewModel.selectedRemedyIDs.length, Texts.english)
            onClicked: face.openFactors()
        }
        SettingCard {
            objectName: "sleepSoundsCard"
            Layout.fillWidth: true
            symbol: "moon.zzz.fill"; iconColor: Theme.systemColor("teal")
            title: Texts.t("Sleep sounds", "Звуки для сна")
            value: {
                SoundscapePlayer.catalogue // names follow the language
                return RecordRules.sleepSoundsValue(SoundscapePlayer.nameOf(RecordViewModel.selectedSoundscape),
                                                    RecordViewModel.sleepDelay, Texts.english)
            }
            onClicked: face.openSleepSounds()
        }
        SettingCard {
            objectName: "alarmCard"
            Layout.fillWidth: true
            symbol: "alarm.fill"; iconColor: Theme.systemColor("orange")
            title: Texts.t("Alarm", "Будильник")
            value: RecordRules.alarmValue(RecordViewModel.alarmEnabled, RecordViewModel.alarmTime, Texts.english)
            onClicked: face.openAlarm()
        }
        ProblemBanner {
            objectName: "startProblem"
            Layout.fillWidth: true
            text: RecordViewModel.startError.length > 0
                  ? RecordRules.startFailure(RecordViewModel.startError, Texts.english) : ""
        }
        Button {
            objectName: "startButton"
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            highlighted: true
            font.pixelSize: 18
            font.bold: true
            text: Texts.t("Start", "Начать")
            background: Rectangle {
                radius: Theme.cardRadius
                color: parent.down ? Qt.darker(Theme.accent, 1.2) : Theme.accent
            }
            contentItem: Item {
                Row {
                    anchors.centerIn: parent
                    spacing: Theme.smallSpacing
                    Icon { name: "mic.fill"; size: 22; color: "white" }
                    Label { text: Texts.t("Start", "Начать"); color: "white"; font.pixelSize: 18; font.bold: true }
                }
            }
            onClicked: RecordViewModel.startSession()
        }
    }
}
