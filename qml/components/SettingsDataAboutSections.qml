import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// Data (backup, import, the audio files and the log) and About (version, system, who makes it).
ColumnLayout {
    id: sections
    property SettingsController controller
    signal exportRequested(Item anchor)
    signal importRequested()
    signal audioFilesRequested()
    signal logsRequested()
    signal documentationRequested()
    spacing: Theme.spacing
    Layout.fillWidth: true

    component ActionRow: ItemDelegate {
        id: action
        property string symbol
        property bool chevron: false
        Layout.fillWidth: true
        leftPadding: 0; rightPadding: 0
        contentItem: RowLayout {
            Icon { name: action.symbol; size: 18; color: Theme.accent }
            Label { Layout.fillWidth: true; text: action.text; color: Theme.text; wrapMode: Text.WordWrap }
            Icon { visible: action.chevron; name: "chevron.right"; size: 14; color: Theme.secondaryText }
        }
    }

    SettingsSection {
        objectName: "dataSection"
        title: Texts.t("Data", "Данные")
        ActionRow {
            id: exportRow
            objectName: "exportBackupButton"
            symbol: "square.and.arrow.up"
            text: Texts.t("Export data (backup)", "Экспорт данных (бэкап)")
            onClicked: sections.exportRequested(exportRow)
        }
        ActionRow {
            objectName: "importBackupButton"
            symbol: "square.and.arrow.down"
            text: Texts.t("Import from backup", "Импорт из бэкапа")
            enabled: !Exports.busy
            onClicked: sections.importRequested()
        }
        CaptionLabel {
            text: Texts.t("Backup contains all sessions, segments, audio recordings, settings and factors in JSON format. Use it to transfer data to a new device.",
                          "Бэкап содержит все сессии, сегменты, аудиозаписи, настройки и факторы в формате JSON. Используйте его для переноса данных на новое устройство.")
        }
        ActionRow {
            objectName: "audioFilesLink"
            symbol: "waveform"
            chevron: true
            text: Texts.t("Audio files", "Аудиофайлы")
            onClicked: sections.audioFilesRequested()
        }
        ActionRow {
            objectName: "logsLink"
            symbol: "doc.text.magnifyingglass"
            chevron: true
            text: Texts.t("App logs", "Логи приложения")
            onClicked: sections.logsRequested()
        }
    }

    SettingsSection {
        objectName: "aboutSection"
        title: Texts.t("About", "О приложении")
        InfoRow {
            objectName: "version"
            label: Texts.t("Version", "Версия")
            value: sections.controller.appVersion
        }
        InfoRow {
            objectName: "system"
            label: sections.controller.osName
            value: sections.controller.osVersion
        }
        RowLayout {
            Layout.fillWidth: true
            Label { Layout.fillWidth: true; text: Texts.t("Developed by:", "Разработано:"); color: Theme.text }
            Label {
                objectName: "developerLink"
                text: "<a href=\"readme\">" + Texts.t("The Dormivox project", "Проект Dormivox") + "</a>"
                textFormat: Text.StyledText
                linkColor: Theme.accent
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                Pressable { name: Texts.t("The Dormivox project", "Проект Dormivox"); onActivated: sections.documentationRequested() }
            }
        }
        DisclaimerBanner { Layout.fillWidth: true }
    }
}
