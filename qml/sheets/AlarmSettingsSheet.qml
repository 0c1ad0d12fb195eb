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
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                SpinBox {
                    objectName: "alarmHour"
                    implicitWidth: 150 // two side by side on a phone
                    editable: true
                    font.pixelSize: 20
                    textFromValue: value => (value < 10 ? "0" : "") + value
                    valueFromText: text => parseInt(text, 10)
                    from: 0; to: 23
                    value: new Date(RecordViewModel.alarmTime).getHours()
                    onValueModified: sheet.setTime(value, new Date(RecordViewModel.alarmTime).getMinutes())
                }
                Label { text: ":"; color: Theme.text; font.pixelSize: 22 }
                SpinBox {
                    objectName: "alarmMinute"
                    implicitWidth: 150 // two side by side on a phone
                    editable: true
                    font.pixelSize: 20
                    textFromValue: value => (value < 10 ? "0" : "") + value
                    valueFromText: text => parseInt(text, 10)
                    from: 0; to: 59
                    value: new Date(RecordViewModel.alarmTime).getMinutes()
                    onValueModified: sheet.setTime(new Date(RecordViewModel.alarmTime).getHours(), value)
                }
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
