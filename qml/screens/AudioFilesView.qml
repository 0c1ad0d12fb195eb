import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// The stored night audio: folders largest first; one expanded folder shows its files, each
// playable (one at a time, with a seek bar and 5-second skips) and deletable.
SubPage {
    id: page
    objectName: "audioFilesView"
    title: Texts.t("Audio files", "Аудиофайлы")
    property alias browser: audioBrowser

    AudioFileBrowser { id: audioBrowser }
    Component.onCompleted: audioBrowser.loadFiles()
    // Playback ends when the browser goes from sight: back to the form, or another tab. Coming
    // back to it lists the folders again (a night may have been recorded or deleted meanwhile).
    StackView.onDeactivated: audioBrowser.stopPlayback()
    onVisibleChanged: visible ? audioBrowser.loadFiles() : audioBrowser.stopPlayback()

    toolbar: ToolButton {
        objectName: "deleteAllButton"
        contentItem: RowLayout {
            spacing: 4
            Icon { name: "trash"; size: 16; color: Theme.systemColor("red") }
            Label { text: Texts.t("Delete all", "Удалить всё"); color: Theme.systemColor("red") }
        }
        onClicked: audioBrowser.deleteAllAudio()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        InfoRow {
            objectName: "totalSize"
            Layout.margins: Theme.spacing
            label: Texts.t("Total size", "Общий размер")
            value: audioBrowser.formattedTotal
        }
        Label {
            objectName: "emptyState"
            Layout.fillWidth: true
            Layout.topMargin: Theme.largeSpacing
            horizontalAlignment: Text.AlignHCenter
            visible: !audioBrowser.loading && audioBrowser.sessions.length === 0
            text: Texts.t("No audio files", "Нет аудиофайлов")
            color: Theme.secondaryText
        }
        ListView {
            id: folders
            objectName: "folderList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: audioBrowser.sessions
            ScrollBar.vertical: ScrollBar {}
            delegate: ColumnLayout {
                id: folderItem
                required property var modelData
                required property int index
                readonly property bool expanded: audioBrowser.expandedSession === modelData.id
                width: ListView.view.width
                spacing: 0
                ItemDelegate {
                    objectName: "folder_" + folderItem.index
                    Layout.fillWidth: true
                    onClicked: audioBrowser.toggleExpanded(folderItem.modelData.id)
                    contentItem: RowLayout {
                        Icon { name: "folder.fill"; size: 20; color: Theme.accent }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            Label { objectName: "folderName"; text: folderItem.modelData.name; color: Theme.text }
                            Label {
                                objectName: "folderCaption"
                                text: folderItem.modelData.caption
                                font.pixelSize: 12
                                color: Theme.secondaryText
                            }
                        }
                        Icon {
                            name: folderItem.expanded ? "chevron.down" : "chevron.right"
                            size: 14
                            color: Theme.secondaryText
                        }
                    }
                }
                Repeater {
                    model: folderItem.expanded ? audioBrowser.expandedFiles : []
                    delegate: AudioFileRow {
                        browser: audioBrowser
                        Layout.fillWidth: true
                        Layout.leftMargin: Theme.spacing
                    }
                }
            }
        }
    }
}
