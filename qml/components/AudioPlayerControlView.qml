import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Dormivox

// The clip player: the current clip's time, level and length, progress, previous/play/next,
// the position, and the "not snoring" and protection buttons.
Column {
    id: player
    property var viewModel
    property var texts // SessionDetailTexts
    readonly property var clip: texts.clip
    spacing: 12

    Row {
        spacing: 10
        Text {
            objectName: "clipTimestamp"
            text: player.clip.formattedTimestamp || ""
            font.pixelSize: 12
            font.family: "monospace"
            color: Theme.text
            anchors.verticalCenter: parent.verticalCenter
        }
        Icon { name: player.clip.levelIcon || "speaker.wave.1.fill"; size: 14; color: Theme.levelColor(player.clip.level || "Quiet") }
        Text {
            text: player.clip.levelName || ""
            font.pixelSize: 12
            color: Theme.levelColor(player.clip.level || "Quiet")
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: player.clip.formattedDuration || ""
            font.pixelSize: 12
            color: Theme.secondaryText
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    ProgressBar {
        objectName: "clipProgress"
        width: parent.width
        from: 0; to: 1
        value: player.viewModel.playbackProgress
        Material.accent: Theme.systemColor("cyan")
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 32
        PlayerButton {
            objectName: "previousButton"
            symbol: "backward.fill"
            text: Texts.t("Previous clip", "Предыдущая запись")
            enabled: player.viewModel.currentSampleIndex > 0
            onClicked: player.viewModel.previousSample()
        }
        PlayerButton {
            objectName: "playButton"
            symbol: player.viewModel.isPlayingAudio ? "pause.circle.fill" : "play.circle.fill"
            text: player.viewModel.isPlayingAudio ? Texts.t("Stop", "Остановить") : Texts.t("Play", "Воспроизвести")
            size: 44
            tint: Theme.systemColor("cyan")
            onClicked: player.viewModel.isPlayingAudio ? player.viewModel.stopPlayback() : player.viewModel.playCurrentSample()
            // A long clip takes a moment to decode before it plays.
            BusyIndicator {
                objectName: "clipPreparing"
                anchors.centerIn: parent
                width: parent.size + 12
                height: width
                running: player.viewModel.isPreparingAudio
                visible: running
            }
        }
        PlayerButton {
            objectName: "nextButton"
            symbol: "forward.fill"
            text: Texts.t("Next clip", "Следующая запись")
            enabled: player.viewModel.currentSampleIndex < player.viewModel.sampleCount - 1
            onClicked: player.viewModel.nextSample()
        }
    }
    Text {
        objectName: "clipPosition"
        anchors.horizontalCenter: parent.horizontalCenter
        text: texts.formattedPosition
        font.pixelSize: 12
        color: Theme.secondaryText
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 16
        CapsuleButton {
            objectName: "notSnoringButton"
            text: Texts.t("Not snoring", "Не храп")
            icon: "xmark.circle"
            tint: Theme.systemColor("red")
            onClicked: player.viewModel.markNotSnoringAt(player.viewModel.currentSampleIndex)
        }
        CapsuleButton {
            objectName: "protectButton"
            text: player.clip.isProtected ? Texts.t("Protected", "Защищено") : Texts.t("Protect", "Защитить")
            icon: player.clip.isProtected ? "lock.fill" : "lock.open"
            tint: Theme.systemColor("blue")
            onClicked: player.viewModel.toggleProtectionAt(player.viewModel.currentSampleIndex)
        }
    }
}
