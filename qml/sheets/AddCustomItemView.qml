import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// A new factor or remedy of the user's own: a name exactly as typed and one of twenty icons.
BottomSheet {
    id: sheet
    objectName: "addCustomItemSheet"
    property bool isRemedy: false
    property var icons: []
    property string name: ""
    property string selectedIcon: "star.fill"
    signal save(string name, string icon)

    // What a screen reader calls each icon choice.
    readonly property var iconNames: ({
        "star.fill": ["Star", "Звезда"], "heart.fill": ["Heart", "Сердце"], "bolt.fill": ["Lightning", "Молния"],
        "leaf.fill": ["Leaf", "Лист"], "flame.fill": ["Flame", "Огонь"], "drop.fill": ["Drop", "Капля"],
        "moon.fill": ["Moon", "Луна"], "sun.max.fill": ["Sun", "Солнце"], "wind": ["Wind", "Ветер"],
        "snowflake": ["Snowflake", "Снежинка"], "pill.fill": ["Pill", "Таблетка"], "cross.fill": ["Cross", "Крест"],
        "bandage.fill": ["Bandage", "Пластырь"], "eye.fill": ["Eye", "Глаз"], "hand.raised.fill": ["Hand", "Рука"],
        "figure.walk": ["Walking", "Ходьба"], "bed.double.fill": ["Bed", "Кровать"],
        "cup.and.saucer.fill": ["Cup", "Чашка"], "fork.knife": ["Meal", "Еда"], "nose": ["Nose", "Нос"]
    })
    function iconName(symbol) {
        const names = iconNames[symbol]
        return names ? Texts.t(names[0], names[1]) : symbol
    }

    title: isRemedy ? Texts.t("New remedy", "Новое средство") : Texts.t("New factor", "Новый фактор")
    cancelText: Texts.t("Cancel", "Отмена")
    confirmText: Texts.t("Save", "Сохранить")
    confirmEnabled: name.length > 0
    onCancelled: close()
    onConfirmed: {
        save(name, selectedIcon)
        close()
    }

    function openFor(remedy) {
        isRemedy = remedy
        name = ""
        selectedIcon = "star.fill"
        open()
    }

    ColumnLayout {
        x: Theme.spacing
        width: parent.width - 2 * Theme.spacing
        spacing: Theme.smallSpacing

        Label { text: Texts.t("Name", "Название"); color: Theme.secondaryText; Layout.topMargin: Theme.smallSpacing }
        TextField {
            objectName: "customItemName"
            Accessible.name: placeholderText
            Layout.fillWidth: true
            placeholderText: sheet.isRemedy ? Texts.t("Remedy name", "Название средства")
                                            : Texts.t("Factor name", "Название фактора")
            text: sheet.name
            onTextEdited: sheet.name = text
        }
        Label { text: Texts.t("Icon", "Иконка"); color: Theme.secondaryText; Layout.topMargin: Theme.spacing }
        Flow {
            // Adaptive columns: as many 44-point tiles as fit.
            Layout.fillWidth: true
            spacing: 12
            Repeater {
                model: sheet.icons
                AbstractButton {
                    required property string modelData
                    readonly property bool chosen: modelData === sheet.selectedIcon
                    objectName: "iconTile_" + modelData
                    Accessible.name: sheet.iconName(modelData)
                    Accessible.checkable: true
                    Accessible.checked: chosen
                    width: 44; height: 44
                    background: Rectangle {
                        radius: Theme.smallRadius
                        color: parent.chosen ? Theme.systemColor("blue") : Theme.secondaryBackground
                    }
                    contentItem: Icon { name: modelData; size: 22; color: parent.chosen ? "white" : Theme.text }
                    onClicked: sheet.selectedIcon = modelData
                }
            }
        }
    }
}
