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
        text: Texts.t("Delete all", "Удалить всё")
        contentItem: RowLayout {
            spacing: 4
            Icon { name: "trash"; size: 16; color: Theme.systemColor("red") }
            Label { text: parent.parent.text; color: Theme.systemColor("red") }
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
        // One list of folders and the expanded folder's files, so only the rows in sight are
        // made: a night recorded in "Snore Only" mode can hold a thousand clips, and a row each
        // for all of them held the window for almost two seconds.
        ListView {
            id: folders
            objectName: "folderList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            reuseItems: true
            model: audioBrowser.rows
            ScrollBar.vertical: ScrollBar {}
            delegate: Loader {
                required property var row
                width: ListView.view.width
                sourceComponent: row.file ? fileRow : folderRow
            }
        }
    }

    Component {
        id: folderRow
        ItemDelegate {
            id: folderItem
            readonly property var folder: parent.row.folder
            readonly property bool expanded: audioBrowser.expandedSession === folder.id
            objectName: "folder_" + parent.row.index
            Accessible.name: folder.name + ", " + folder.caption
            onClicked: audioBrowser.toggleExpanded(folder.id)
            contentItem: RowLayout {
                Icon { name: "folder.fill"; size: 20; color: Theme.accent }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Label { objectName: "folderName"; text: folderItem.folder.name; color: Theme.text }
                    Label {
                        objectName: "folderCaption"
                        text: folderItem.folder.caption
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
    }
    Component {
        id: fileRow
        Item {
            implicitHeight: file.implicitHeight
            AudioFileRow {
                id: file
                browser: audioBrowser
                modelData: parent.parent.row.file
                index: parent.parent.row.index
                x: Theme.spacing
                width: parent.width - Theme.spacing
            }
        }
    }
}
