import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// The night in progress: status, elapsed time, level, waveform, time of day, pause and the swipe
// that stops it. While the screen is dimmed nothing here moves, so the night costs little.
Item {
    id: face
    objectName: "recordingFace"
    readonly property bool paused: RecordViewModel.sessionStateName === "paused"
    readonly property bool live: visible && !RecordViewModel.isScreenDimmed
    readonly property color statusColor: Theme.systemColor(paused ? "yellow" : "red")

    ColumnLayout {
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: Theme.spacing }
        spacing: Theme.spacing

        ProblemBanner {
            // Kept until the next night, so a problem of the night is still seen in the morning.
            objectName: "storageProblem"
            Layout.fillWidth: true
            text: RecordRules.storageWarning(RecordViewModel.storageProblem || "",
                                             RecordViewModel.lostClipCount || 0, Texts.english)
        }
        Row {
            Layout.alignment: Qt.AlignHCenter
            spacing: Theme.smallSpacing
            Item {
                anchors.verticalCenter: parent.verticalCenter
                width: 12; height: 12
                Rectangle {
                    id: dot
                    objectName: "statusDot"
                    // Sized rather than scaled: the software renderer draws a scaled rounded
                    // rectangle of this size with square corners.
                    readonly property real size: 12 * RecordRules.statusDotScale(step / 15)
                    anchors.centerIn: parent
                    width: size; height: size; radius: size / 2
                    color: face.statusColor
                    opacity: face.paused ? 0.5 : 1
                    // Stepped 15 times a second instead of every frame: a 12-point dot pulses as
                    // smoothly to the eye, and a window drawn without a GPU is not redrawn 60
                    // times a second all night for it.
                    property int step: 0
                    Timer {
                        interval: 1000 / 15
                        repeat: true
                        running: face.live
                        onTriggered: dot.step = (dot.step + 1) % 24 // 1.6 s, one pulse
                    }
                }
            }
            Label {
                objectName: "statusLabel"
                text: face.paused ? Texts.t("Pause", "Пауза") : Texts.t("Recording...", "Запись ведётся")
                color: face.statusColor
                font.pixelSize: 17; font.weight: Font.Medium
            }
        }
        Label {
            objectName: "elapsedTime"
            Layout.alignment: Qt.AlignHCenter
            Binding on text {
                when: face.live
                value: RecordViewModel.formattedElapsedTime
                restoreMode: Binding.RestoreNone
            }
            font.pixelSize: 64; font.weight: Font.Thin
            // Noto Sans draws every digit at one width, so the time does not jitter.
            color: Theme.text
        }
        VUMeterView {
            Layout.fillWidth: true
            level: face.live ? RecordViewModel.currentLevel : 0
            barCount: 30
        }
        LiveWaveformView {
            Layout.fillWidth: true
            samples: face.live ? RecordViewModel.waveformSamples : []
            isActive: RecordViewModel.sessionStateName === "recording"
        }
        Label {
            id: clock
            objectName: "timeOfDay"
            Layout.alignment: Qt.AlignHCenter
            color: Theme.secondaryText
            font.pixelSize: 15
            function refresh() { text = RecordRules.timeOfDay(new Date()) }
            Component.onCompleted: refresh()
            Timer { interval: 1000; repeat: true; running: face.live; onTriggered: clock.refresh() }
        }
        Button {
            id: pauseButton
            objectName: "pauseButton"
            Layout.alignment: Qt.AlignHCenter
            flat: true
            text: face.paused ? Texts.t("Resume", "Продолжить") : Texts.t("Pause", "Пауза")
            // The light skins' accent is as pale as their background: text in it is darkened.
            readonly property color tint: Theme.dark ? Theme.accent : Qt.darker(Theme.accent, 1.8)
            contentItem: Row {
                spacing: Theme.smallSpacing
                Icon { name: face.paused ? "play.fill" : "pause.fill"; size: 20; color: pauseButton.tint }
                Label {
                    objectName: "pauseLabel"
                    text: face.paused ? Texts.t("Resume", "Продолжить") : Texts.t("Pause", "Пауза")
                    color: pauseButton.tint; font.pixelSize: 16
                }
            }
            onClicked: face.paused ? RecordViewModel.resumeSession() : RecordViewModel.pauseSession()
        }
        SwipeToStopButton {
            Layout.alignment: Qt.AlignHCenter
            onStop: RecordViewModel.stopSession()
        }
    }
}
