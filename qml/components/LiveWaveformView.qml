import QtQuick
import Dormivox

// The live waveform of the night: cyan while recording, gray otherwise, in a rounded frame.
Rectangle {
    id: live
    objectName: "liveWaveform"
    property var samples: []
    property bool isActive: false
    height: 80
    radius: 12
    color: "transparent"
    border.width: 1
    border.color: Theme.alpha(Theme.systemColor("gray"), 0.3)
    clip: true

    WaveformView {
        objectName: "liveWaveformBars"
        anchors.fill: parent
        anchors.margins: 1
        clipRadius: live.radius - 1 // inside the outline
        samples: live.samples
        barColor: Theme.systemColor(live.isActive ? "cyan" : "gray")
        animated: true
    }
}
