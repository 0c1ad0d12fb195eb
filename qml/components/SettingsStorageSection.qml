import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// Storage: space in use, the limit, the bar against it, the near-full warning and the clean-up.
SettingsSection {
    id: storage
    property SettingsController controller
    signal deleteRequested()
    objectName: "storageSection"
    title: Texts.t("Storage", "Хранилище")

    InfoRow {
        objectName: "storageUsed"
        label: Texts.t("Used", "Используется")
        value: storage.controller.formattedStorageUsed
    }
    SettingsPicker {
        objectName: "storageLimit"
        label: Texts.t("Limit", "Лимит")
        choices: storage.controller.storageLimits
        textRole: "label"
        value: AppSettings.storageLimitMB
        onPicked: v => AppSettings.storageLimitMB = v
    }
    ProgressBar {
        id: bar
        objectName: "storageBar"
        Layout.fillWidth: true
        visible: storage.controller.showStorageBar
        value: storage.controller.storageFraction
        readonly property color tint: storage.controller.storageNearLimit ? Theme.systemColor("orange") : Theme.accent
        contentItem: Item {
            implicitHeight: 6
            Rectangle {
                width: bar.visualPosition * parent.width
                height: parent.height
                radius: 3
                color: bar.tint
            }
        }
        background: Rectangle { implicitHeight: 6; radius: 3; color: Theme.separator }
    }
    WarningLine {
        objectName: "storageWarning"
        visible: storage.controller.storageAlmostFull
        tint: Theme.systemColor("red")
        text: Texts.t("Storage is almost full! Clear recordings or increase limit.",
                      "Хранилище почти заполнено! Очистите записи или увеличьте лимит.")
    }
    Button {
        objectName: "deleteOldAudioButton"
        flat: true
        text: Texts.t("Delete old audio recordings", "Удалить старые аудиозаписи")
        // The folders of the last press are still being removed.
        enabled: !(storage.controller && storage.controller.cleaningUp)
        palette.buttonText: Theme.systemColor("red")
        contentItem: Label {
            text: parent.text
            color: Theme.systemColor("red")
            opacity: parent.enabled ? 1 : 0.4
        }
        onClicked: storage.deleteRequested()
    }
}
