import QtQuick
import Dormivox

// The dimmed night: opaque black over the whole window while the night controller dims the
// screen; a tap wakes it for a few seconds (the recording goes on). Absent otherwise.
Rectangle {
    objectName: "dimOverlay"
    color: "black"
    visible: RecordViewModel.isScreenDimmed

    MouseArea {
        objectName: "dimOverlayArea"
        anchors.fill: parent
        onClicked: RecordViewModel.wakeScreenTemporarily()
    }
}
