import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// Body: height and weight, the BMI with its category, the overweight warning.
SettingsSection {
    id: body
    property SettingsController controller
    objectName: "bodySection"
    title: Texts.t("Body", "Тело")

    NumberField {
        objectName: "height"
        symbol: "ruler"
        label: Texts.t("Height", "Рост")
        unit: Texts.t("cm", "см")
        value: AppSettings.userHeight
        onEdited: v => AppSettings.userHeight = v
    }
    NumberField {
        objectName: "weight"
        symbol: "scalemass"
        label: Texts.t("Weight", "Вес")
        unit: Texts.t("kg", "кг")
        value: AppSettings.userWeight
        onEdited: v => AppSettings.userWeight = v
    }
    RowLayout {
        objectName: "bmiRow"
        visible: body.controller.hasBmi
        Layout.fillWidth: true
        Icon { name: "heart.text.square"; size: 16; color: Theme.accent }
        Label { text: Texts.t("BMI", "ИМТ"); color: Theme.text; Layout.fillWidth: true }
        Label {
            objectName: "bmiValue"
            text: body.controller.formattedBmi
            font.weight: Font.DemiBold
            color: Theme.systemColor(body.controller.overweight ? "orange" : "green")
        }
        Label {
            objectName: "bmiCategory"
            text: "— " + body.controller.bmiCategory
            font.pixelSize: 12
            color: Theme.secondaryText
        }
    }
    WarningLine {
        objectName: "overweightWarning"
        visible: body.controller.overweight
        text: Texts.t("Overweight — snoring risk factor", "Избыточный вес — фактор риска храпа")
    }
}
