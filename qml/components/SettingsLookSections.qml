import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// Appearance (theme, language), the colour skin with its swatch, and the disclaimer switch.
ColumnLayout {
    id: sections
    property SettingsController controller
    spacing: Theme.spacing
    Layout.fillWidth: true

    SettingsSection {
        objectName: "appearanceSection"
        title: Texts.t("Appearance", "Внешний вид")
        SettingsPicker {
            objectName: "theme"
            label: Texts.t("Theme", "Тема")
            choices: sections.controller.themes
            value: AppSettings.appTheme
            onPicked: v => AppSettings.appTheme = v
        }
        SettingsPicker {
            objectName: "language"
            label: Texts.t("Language", "Язык")
            choices: [{ value: "ru", name: "Русский" }, { value: "en", name: "English" }]
            value: AppSettings.appLanguage
            onPicked: v => AppSettings.appLanguage = v
        }
    }

    SettingsSection {
        objectName: "skinSection"
        title: Texts.t("Color scheme", "Цветовая схема")
        RowLayout {
            Layout.fillWidth: true
            Row {
                objectName: "skinSwatch"
                spacing: 2
                Repeater {
                    model: [Theme.accent, Theme.secondaryAccent, Theme.alpha(Theme.accent, 0.5)]
                    Rectangle { required property color modelData; width: 16; height: 22; radius: 4; color: modelData }
                }
            }
            Item { visible: !skinPicker.labelShown; Layout.fillWidth: true } // the box to the right
            SettingsPicker {
                id: skinPicker
                objectName: "skin"
                label: Texts.t("Color scheme", "Цветовая схема")
                // Beside the swatches a narrow window has no room for it: the section says it.
                labelShown: parent.width >= 300
                choices: sections.controller.skins
                value: AppSettings.colorSkin
                onPicked: v => AppSettings.colorSkin = v
            }
        }
    }

    SettingsSection {
        objectName: "warningsSection"
        title: Texts.t("Warnings", "Предупреждения")
        SettingsSwitch {
            objectName: "disclaimer"
            label: Texts.t("Show medical disclaimer", "Показывать медицинский дисклеймер")
            value: AppSettings.disclaimerEnabled
            onFlipped: on => AppSettings.disclaimerEnabled = on
        }
        CaptionLabel {
            objectName: "disclaimerOffCaption"
            visible: !AppSettings.disclaimerEnabled
            text: Texts.t("The app is not a medical device. Consult a doctor if you have sleep disorder symptoms.",
                          "Приложение не является медицинским устройством. При симптомах нарушения сна обратитесь к врачу.")
        }
    }
}
