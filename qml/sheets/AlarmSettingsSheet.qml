import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// The night's alarm: on or off, the wake-up time, volume and gradual rise, and the sound (previewed
// on tap). "OK" stops a preview.
BottomSheet {
    id: sheet
    objectName: "alarmSheet"
    title: Texts.t("Alarm", "Будильник")
    onConfirmed: {
        AlarmService.stopPreview()
        close()
    }

    function setTime(hour, minute) {
        const t = new Date(RecordViewModel.alarmTime)
        t.setHours(hour, minute, 0, 0)
        RecordViewModel.alarmTime = t
    }

    ColumnLayout {
        width: parent.width
        spacing: 0

        SwitchDelegate {
            id: alarmSwitch
            objectName: "alarmSwitch"
            Layout.fillWidth: true
            Layout.topMargin: Theme.smallSpacing
            text: Texts.t("Alarm", "Будильник")
            checked: RecordViewModel.alarmEnabled
            onToggled: RecordViewModel.alarmEnabled = checked
            FlatSwitchHandle { control: alarmSwitch }
        }
        ColumnLayout {
            objectName: "alarmDetails"
            visible: RecordViewModel.alarmEnabled
            Layout.fillWidth: true
            spacing: 0

            Label {
                Layout.leftMargin: Theme.spacing
                Layout.topMargin: Theme.smallSpacing
                text: Texts.t("Wake-up time", "Время пробуждения")
                color: Theme.text
            }
            TimeSteppers {
                Layout.alignment: Qt.AlignHCenter
                hourName: "alarmHour"
                minuteName: "alarmMinute"
                hour: new Date(RecordViewModel.alarmTime).getHours()
                minute: new Date(RecordViewModel.alarmTime).getMinutes()
                onEdited: (h, m) => sheet.setTime(h, m)
            }
            SectionTitle { text: Texts.t("Volume", "Громкость") }
            RowLayout {
                Layout.leftMargin: Theme.spacing
                Layout.rightMargin: Theme.spacing
                VolumeSlider {
                    objectName: "alarmVolume"
                    Layout.fillWidth: true
                    from: 0; to: 1
                    value: AppSettings.alarmVolume
                    onMoved: value => AppSettings.alarmVolume = value
                }
                Label {
                    objectName: "alarmVolumeText"
                    text: Math.floor(AppSettings.alarmVolume * 100) + "%"
                    color: Theme.text
                    Layout.preferredWidth: 44
                    horizontalAlignment: Text.AlignRight
                }
            }
            SwitchDelegate {
                id: gradualSwitch
                objectName: "gradualSwitch"
                Layout.fillWidth: true
                text: Texts.t("Gradual volume increase", "Плавное нарастание звука")
                checked: AppSettings.alarmGradualIncrease
                onToggled: AppSettings.alarmGradualIncrease = checked
                FlatSwitchHandle { control: gradualSwitch }
            }
            SectionTitle { text: Texts.t("Alarm sound", "Звук будильника") }
            Repeater {
                model: AlarmService.sounds
                CheckRow {
                    required property var modelData
                    objectName: "alarmSound_" + modelData.id
                    symbol: modelData.icon
                    iconColor: Theme.systemColor("orange")
                    label: modelData.name
                    chosen: AppSettings.alarmSoundName === modelData.id
                    checkColor: Theme.systemColor("orange")
                    onClicked: {
                        AppSettings.alarmSoundName = modelData.id
                        AlarmService.preview(modelData.id)
                    }
                }
            }
        }
    }
}
