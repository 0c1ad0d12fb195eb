import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// The fall-asleep delay: the sleep sound, the time left and a way to start at once.
Item {
    id: face
    objectName: "countdownFace"

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.spacing, 520)
        spacing: Theme.spacing

        RowLayout {
            objectName: "countdownSound"
            Layout.alignment: Qt.AlignHCenter
            visible: RecordViewModel.selectedSoundscape.length > 0
            Icon { name: SoundscapePlayer.iconOf(RecordViewModel.selectedSoundscape); size: 20; color: Theme.systemColor("teal") }
            Label {
                text: { SoundscapePlayer.catalogue; return SoundscapePlayer.nameOf(RecordViewModel.selectedSoundscape) }
                color: Theme.systemColor("teal")
            }
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: Texts.t("Fall asleep...", "Засыпайте...")
            font.pixelSize: 22; color: Theme.text
        }
        Label {
            objectName: "countdownTime"
            Layout.alignment: Qt.AlignHCenter
            text: RecordViewModel.formattedCountdown
            font.pixelSize: 72; font.weight: Font.Thin
            // Noto Sans draws every digit at one width, so the time does not jitter.
            color: Theme.text
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: Texts.t("Recording will start automatically", "Запись начнётся автоматически")
            color: Theme.secondaryText
        }
        Button {
            objectName: "startNowButton"
            Layout.alignment: Qt.AlignHCenter
            text: Texts.t("Start now", "Начать сейчас")
            onClicked: RecordViewModel.skipToRecording()
        }
    }
}
