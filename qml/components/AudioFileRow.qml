import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Dormivox

// One stored audio file: play/stop, its name, size and length; the player controls while it
// plays. Swipe it away, use its context menu, or press Delete to remove it.
SwipeDelegate {
    id: row
    required property var modelData
    required property int index
    property AudioFileBrowser browser
    readonly property bool playing: browser.playingFile === modelData.id
    objectName: "file_" + index
    Accessible.name: modelData.name
    padding: 4
    function remove() { row.browser.deleteFile(row.modelData.id) }
    Keys.onDeletePressed: remove()

    swipe.right: Rectangle {
        width: 96
        height: row.height
        anchors.right: parent.right
        color: Theme.systemColor("red")
        Label { anchors.centerIn: parent; text: Texts.t("Delete", "Удалить"); color: "white" }
        // The delegate filters the presses of its swipe items; taps arrive through this.
        SwipeDelegate.onClicked: row.remove()
    }
    swipe.onCompleted: remove()

    contentItem: ColumnLayout {
        spacing: 2
        RowLayout {
            Layout.fillWidth: true
            IconButton {
                objectName: "playButton"
                symbol: row.playing ? "stop.circle.fill" : "play.circle.fill"
                symbolSize: 24
                text: row.playing ? Texts.t("Stop", "Остановить") : Texts.t("Play", "Воспроизвести")
                onClicked: row.browser.togglePlayback(row.modelData.id)
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label { objectName: "fileName"; text: row.modelData.name; textFormat: Text.PlainText; color: Theme.text; elide: Text.ElideMiddle; Layout.fillWidth: true }
                Label { objectName: "fileDetail"; text: { row.browser.detailsRevision; return row.browser.fileDetail(row.modelData.id) } font.pixelSize: 12; color: Theme.secondaryText }
            }
        }
        // Made for the playing row only: a folder's rows are made as fast as it scrolls.
        Loader {
            objectName: "playerControls"
            active: row.playing
            visible: active
            Layout.fillWidth: true
            sourceComponent: ColumnLayout {
            spacing: 0
            Slider {
                objectName: "seekSlider"
                Accessible.name: Texts.t("Position", "Позиция")
                Layout.fillWidth: true
                from: 0; to: 1
                value: row.browser.playbackProgress
                Material.accent: Theme.systemColor("cyan")
                onMoved: row.browser.seek(value)
            }
            RowLayout {
                Layout.fillWidth: true
                Label { objectName: "currentTime"; text: row.browser.currentTimeText; font.family: "monospace"; color: Theme.secondaryText }
                Item { Layout.fillWidth: true }
                IconButton {
                    objectName: "skipBack"
                    symbol: "gobackward.5"
                    symbolSize: 20
                    text: Texts.t("Back 5 seconds", "Назад на 5 секунд")
                    onClicked: row.browser.skip(-5)
                }
                IconButton {
                    objectName: "skipForward"
                    symbol: "goforward.5"
                    symbolSize: 20
                    text: Texts.t("Forward 5 seconds", "Вперёд на 5 секунд")
                    onClicked: row.browser.skip(5)
                }
                Item { Layout.fillWidth: true }
                Label { objectName: "totalTime"; text: row.browser.durationText; font.family: "monospace"; color: Theme.secondaryText }
            }
            }
        }
    }

    RightClickMenu {
        objectName: "fileRightClick"
        menuComponent: PlainMenu {
            MenuItem {
                objectName: "deleteFileItem"
                text: Texts.t("Delete", "Удалить")
                onTriggered: row.remove()
            }
        }
    }
}
