import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// The bedtime reminder with its time, and the health permission (absent on this system).
ColumnLayout {
    id: sections
    property SettingsController controller
    /// The health permission was refused: the screen shows the alert with this text.
    signal healthRefused(string message)
    spacing: Theme.spacing
    Layout.fillWidth: true

    SettingsSection {
        objectName: "reminderSection"
        title: Texts.t("Reminders", "Напоминания")
        SettingsSwitch {
            objectName: "reminder"
            label: Texts.t("Bedtime reminder", "Напоминание перед сном")
            value: AppSettings.reminderEnabled
            onFlipped: on => sections.controller.setReminderEnabled(on)
        }
        // The time goes under its label: two steppers take the card's whole width.
        ColumnLayout {
            objectName: "reminderTime"
            visible: AppSettings.reminderEnabled
            Layout.fillWidth: true
            Label { text: Texts.t("Time", "Время"); color: Theme.text }
            TimeSteppers {
                Layout.alignment: Qt.AlignHCenter
                hourName: "reminderHour"
                minuteName: "reminderMinute"
                hour: AppSettings.reminderHour
                minute: AppSettings.reminderMinute
                onEdited: (h, m) => sections.controller.setReminderTime(h, m)
            }
        }
    }

    SettingsSection {
        objectName: "healthSection"
        title: "Apple Health"
        SettingsSwitch {
            objectName: "health"
            visible: sections.controller.healthAvailable
            label: Texts.t("Sync with Health", "Синхронизация с Health")
            value: AppSettings.healthKitEnabled
            onFlipped: on => {
                if (!on)
                    AppSettings.healthKitEnabled = false
                else if (!sections.controller.enableHealth())
                    sections.healthRefused(sections.controller.healthError())
            }
        }
        ColumnLayout {
            objectName: "healthSynced"
            visible: sections.controller.healthAvailable && AppSettings.healthKitEnabled
            Layout.fillWidth: true
            spacing: 2
            RowLayout {
                Icon { name: "heart.fill"; size: 12; color: Theme.systemColor("pink") }
                Label {
                    text: Texts.t("Sleep data is written to Apple Health", "Данные сна записываются в Apple Health")
                    font.pixelSize: 12
                    color: Theme.systemColor("pink")
                }
            }
            CaptionLabel { font.pixelSize: 11; text: Texts.t("Synced data:", "Синхронизируемые данные:") }
            CaptionLabel {
                font.pixelSize: 10
                text: Texts.t("• Written: time in bed (session start/end), sleep analysis (sleep time, awakenings)",
                              "• Записывается: время в постели (начало/конец сессии), анализ сна (время сна, пробуждения)")
            }
            CaptionLabel {
                font.pixelSize: 10
                text: Texts.t("• Read: sleep data from other apps (for trend display)",
                              "• Читается: данные сна из других приложений (для отображения в трендах)")
            }
        }
        RowLayout {
            objectName: "healthUnavailable"
            visible: !sections.controller.healthAvailable
            Layout.fillWidth: true
            Icon { name: "xmark.circle"; size: 15; color: Theme.secondaryText }
            Label {
                objectName: "healthUnavailableText"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                font.pixelSize: 15
                color: Theme.secondaryText
                text: Texts.t("Apple Health is not available on this device", "Apple Health недоступен на этом устройстве")
            }
        }
    }
}
