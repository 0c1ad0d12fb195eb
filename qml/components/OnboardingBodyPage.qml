import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// The onboarding's body-data page: height and weight (stored as soon as they read as numbers,
// a comma counting as a point) and the body-mass index they give.
OnboardingPage {
    id: page
    symbol: "figure.arms.open"
    title: Texts.t("Your data", "Ваши данные")
    subtitle: Texts.t("Height and weight help determine Body Mass Index (BMI).\nExcess weight is one of the main causes of snoring.",
                      "Рост и вес помогут определить индекс массы тела (ИМТ).\nИзбыточный вес — одна из главных причин храпа.")

    /// The fields' texts (what the user typed, commas already turned into points).
    property alias heightText: heightRow.text
    property alias weightText: weightRow.text
    readonly property color bmiColor: BodyData.overweight ? Theme.systemColor("orange") : Theme.systemColor("green")

    component NumberRow: RowLayout {
        id: row
        property string symbol
        property string label
        property string unit
        property alias field: input
        property alias text: input.text
        property var store
        Layout.fillWidth: true
        spacing: 12
        Icon {
            Layout.preferredWidth: 28
            name: row.symbol
            size: 22
            color: Theme.systemColor("cyan")
        }
        Label {
            Layout.fillWidth: true
            text: row.label
            font.pixelSize: 16
            color: "white"
        }
        TextField {
            id: input
            Layout.preferredWidth: 80
            Accessible.name: row.label + ", " + row.unit
            placeholderText: row.unit
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            horizontalAlignment: TextInput.AlignRight
            color: "white"
            placeholderTextColor: Theme.systemColor("gray")
            onTextChanged: {
                const normalized = BodyData.normalized(text)
                if (normalized !== text) {
                    const at = cursorPosition
                    text = normalized
                    cursorPosition = at
                    return
                }
                row.store(text)
            }
            Keys.onReturnPressed: nextItemInFocusChain().forceActiveFocus()
            Keys.onEnterPressed: nextItemInFocusChain().forceActiveFocus()
        }
    }

    NumberRow {
        id: heightRow
        objectName: "heightRow"
        field.objectName: "heightField"
        symbol: "ruler"
        label: Texts.t("Height", "Рост")
        unit: Texts.t("cm", "см")
        store: text => BodyData.enterHeight(text)
    }
    NumberRow {
        id: weightRow
        objectName: "weightRow"
        field.objectName: "weightField"
        symbol: "scalemass"
        label: Texts.t("Weight", "Вес")
        unit: Texts.t("kg", "кг")
        store: text => BodyData.enterWeight(text)
    }

    ColumnLayout {
        objectName: "bmiBlock"
        Layout.fillWidth: true
        visible: BodyData.hasBMI
        spacing: 4
        Label {
            objectName: "bmiValue"
            Layout.alignment: Qt.AlignHCenter
            text: BodyData.formattedBMI
            font.pixelSize: 20
            font.bold: true
            color: page.bmiColor
        }
        Label {
            objectName: "bmiCategory"
            Layout.alignment: Qt.AlignHCenter
            text: AppSettings.bmiCategory
            font.pixelSize: 15
            color: page.bmiColor
        }
        Label {
            objectName: "bmiRisk"
            Layout.fillWidth: true
            visible: BodyData.overweight
            text: Texts.t("Overweight — snoring risk factor", "Избыточный вес — фактор риска храпа")
            font.pixelSize: 13
            color: Theme.systemColor("orange")
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
    }
}
