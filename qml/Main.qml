import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Dormivox

ApplicationWindow {
    id: window
    width: 390
    height: 844
    visible: true
    title: "Dormivox"
    Material.theme: Material.Dark

    readonly property bool nightRunning: RecordViewModel.sessionStateName === "recording"
                                         || RecordViewModel.sessionStateName === "paused"
                                         || RecordViewModel.sessionStateName === "countdown"

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 24

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Dormivox"
            font.pixelSize: 34
            font.weight: Font.DemiBold
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            font.pixelSize: 48
            font.family: "monospace"
            text: RecordViewModel.sessionStateName === "countdown" ? RecordViewModel.formattedCountdown
                                                                    : RecordViewModel.formattedElapsedTime
        }
        Button {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 220
            highlighted: true
            text: window.nightRunning ? Texts.t("Stop", "Остановить") : Texts.t("Start", "Начать")
            onClicked: window.nightRunning ? RecordViewModel.stopSession() : RecordViewModel.startSession()
        }
    }

    // The dimmed screen: black over everything; a touch lights it for a few seconds.
    Rectangle {
        anchors.fill: parent
        color: "black"
        opacity: 1 - ScreenControl.brightness
        visible: RecordViewModel.isScreenDimmed || ScreenControl.brightness < 1
        MouseArea {
            anchors.fill: parent
            enabled: RecordViewModel.isScreenDimmed
            onClicked: RecordViewModel.wakeScreenTemporarily()
        }
    }
}
