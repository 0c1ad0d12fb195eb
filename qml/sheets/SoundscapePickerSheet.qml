import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// The sleep sound for the fall-asleep delay: no sound or one of the catalogue (previewed on tap),
// the delay, a note on how they work together, and the volume. "OK" stops the preview.
BottomSheet {
    id: sheet
    objectName: "soundscapeSheet"
    title: Texts.t("Sleep sounds", "Звуки для сна")
    onConfirmed: {
        SoundscapePlayer.stop()
        close()
    }
    readonly property var delays: [0, 10, 20, 30, 45, 60]
    readonly property var note: RecordRules.sleepSoundNote(RecordViewModel.selectedSoundscape.length > 0,
                                                           RecordViewModel.sleepDelay, Texts.english)

    function choose(id) {
        RecordViewModel.selectedSoundscape = id
        SoundscapePlayer.play(id)
        if (RecordViewModel.sleepDelay === 0)
            RecordViewModel.sleepDelay = 20
    }

    ColumnLayout {
        width: parent.width
        spacing: 0

        CheckRow {
            objectName: "noSoundRow"
            Layout.topMargin: Theme.smallSpacing
            symbol: "speaker.slash.fill"
            iconColor: Theme.systemColor("gray")
            label: Texts.t("No sound", "Без звука")
            chosen: RecordViewModel.selectedSoundscape.length === 0
            onClicked: {
                RecordViewModel.selectedSoundscape = ""
                SoundscapePlayer.stop()
            }
        }
        SectionTitle { text: Texts.t("Sleep sounds", "Звуки для засыпания") }
        Repeater {
            model: SoundscapePlayer.catalogue
            CheckRow {
                required property var modelData
                objectName: "soundRow_" + modelData.id
                symbol: modelData.icon
                iconColor: Theme.systemColor("teal")
                label: modelData.name
                marker: SoundscapePlayer.isPlaying && SoundscapePlayer.currentSoundscapeId === modelData.id
                        ? "speaker.wave.2.fill" : ""
                markerColor: Theme.systemColor("teal")
                chosen: RecordViewModel.selectedSoundscape === modelData.id
                onClicked: sheet.choose(modelData.id)
            }
        }
        SectionTitle { text: Texts.t("Falling asleep time", "Время засыпания") }
        RowLayout {
            objectName: "delayChoice"
            Layout.leftMargin: Theme.spacing
            Layout.rightMargin: Theme.spacing
            Layout.fillWidth: true
            spacing: 2
            Repeater {
                model: sheet.delays
                // Drawn by hand: the style's highlighted button has no fill without a GPU, and its
                // white text then vanished on the light sheet.
                Button {
                    id: delayButton
                    required property int modelData
                    objectName: "delay_" + modelData
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1 // equal shares of the row
                    checkable: true
                    checked: RecordViewModel.sleepDelay === modelData
                    font.pixelSize: 12
                    font.bold: checked
                    leftPadding: 2
                    rightPadding: 2
                    text: RecordRules.delayName(modelData, Texts.english)
                    onClicked: RecordViewModel.sleepDelay = modelData
                    background: Rectangle {
                        implicitHeight: 36
                        radius: Theme.smallRadius
                        color: delayButton.checked ? Theme.alpha(Theme.accent, 0.35)
                                                   : Theme.secondaryBackground
                        border.width: delayButton.visualFocus ? 2 : 0
                        border.color: Theme.accent
                    }
                    contentItem: Label {
                        text: delayButton.text
                        font: delayButton.font
                        color: Theme.text
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                    }
                }
            }
        }
        RowLayout {
            objectName: "sleepSoundNote"
            visible: sheet.note.text !== undefined
            Layout.margins: Theme.spacing
            spacing: Theme.smallSpacing
            Icon {
                objectName: "sleepSoundNoteIcon"
                Layout.alignment: Qt.AlignTop
                name: sheet.note.icon || ""
                size: 18
                color: sheet.note.icon === "exclamationmark.triangle.fill" ? Theme.systemColor("orange") : Theme.secondaryText
            }
            Label {
                objectName: "sleepSoundNoteText"
                Layout.fillWidth: true
                text: sheet.note.text || ""
                wrapMode: Text.WordWrap
                color: Theme.secondaryText
                font.pixelSize: 13
            }
        }
        SectionTitle { text: Texts.t("Volume", "Громкость") }
        VolumeSlider {
            objectName: "sleepSoundVolume"
            Layout.fillWidth: true
            Layout.leftMargin: Theme.spacing
            Layout.rightMargin: Theme.spacing
            from: 0
            to: 0.5
            value: SoundscapePlayer.volume
            onMoved: value => SoundscapePlayer.volume = value
        }
    }
}
