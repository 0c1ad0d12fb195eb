import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// Recording mode with its legend, sensitivity, and the screen dim delay.
ColumnLayout {
    id: sections
    property SettingsController controller
    spacing: Theme.spacing
    Layout.fillWidth: true

    SettingsSection {
        objectName: "recordingSection"
        title: Texts.t("Recording", "Запись")
        SettingsPicker {
            objectName: "recordingMode"
            label: Texts.t("Recording mode", "Режим записи")
            choices: sections.controller.recordingModes
            descriptionRole: "description"
            value: AppSettings.recordingMode
            onPicked: v => AppSettings.recordingMode = v
        }
        Repeater {
            model: sections.controller.recordingModes
            delegate: Label {
                required property var modelData
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                textFormat: Text.StyledText
                color: Theme.secondaryText
                font.pixelSize: 12
                text: "• " + modelData.name + "<br/><small>" + modelData.description + "</small>"
            }
        }
    }

    SettingsSection {
        objectName: "sensitivitySection"
        title: Texts.t("Sensitivity", "Чувствительность")
        InfoRow {
            objectName: "sensitivityLevel"
            label: Texts.t("Level", "Уровень")
            value: sections.controller.sensitivityName
            valueColor: Theme.accent
        }
        RowLayout {
            Layout.fillWidth: true
            Icon { name: "speaker.fill"; size: 12; color: Theme.secondaryText }
            Slider {
                objectName: "sensitivitySlider"
                Accessible.name: Texts.t("Sensitivity", "Чувствительность")
                Layout.fillWidth: true
                from: 1; to: 5; stepSize: 1
                snapMode: Slider.SnapAlways
                value: AppSettings.sensitivityLevel
                onMoved: AppSettings.sensitivityLevel = Math.round(value)
            }
            Icon { name: "speaker.wave.3.fill"; size: 12; color: Theme.secondaryText }
        }
        CaptionLabel {
            text: Texts.t("High sensitivity detects quiet sounds but may pick up background noise",
                          "Высокая чувствительность обнаруживает тихие звуки, но может ловить фоновый шум")
        }
    }

    SettingsSection {
        objectName: "screenSection"
        title: Texts.t("Screen during recording", "Экран при записи")
        RowLayout {
            Layout.fillWidth: true
            Label {
                objectName: "dimDelayText"
                Layout.fillWidth: true
                text: sections.controller.dimDelayText
                color: Theme.text
            }
            RoundButton {
                objectName: "dimDelayMinus"
                text: "−"
                enabled: AppSettings.screenDimDelay > 5
                onClicked: AppSettings.screenDimDelay = Math.max(5, AppSettings.screenDimDelay - 5)
            }
            RoundButton {
                objectName: "dimDelayPlus"
                text: "+"
                enabled: AppSettings.screenDimDelay < 60
                onClicked: AppSettings.screenDimDelay = Math.min(60, AppSettings.screenDimDelay + 5)
            }
        }
        CaptionLabel {
            text: Texts.t("The screen will dim after the set delay and won't turn on until touched",
                          "Экран погаснет через указанное время после начала записи и не включится до прикосновения")
        }
    }
}
