import QtQuick
import Dormivox

// The dimmed night: opaque black over the whole window while the night controller dims the
// screen; a tap (or any key) wakes it for a few seconds (the recording goes on). Absent otherwise.
Rectangle {
    id: overlay
    objectName: "dimOverlay"
    color: "black"
    visible: RecordViewModel.isScreenDimmed

    // The keyboard belongs to the black layer while it is shown, and goes back afterwards.
    property Item focusBefore: null
    onVisibleChanged: {
        if (visible) {
            focusBefore = Window.activeFocusItem
            forceActiveFocus()
        } else {
            focus = false
            if (focusBefore)
                focusBefore.forceActiveFocus()
            focusBefore = null
        }
    }
    Keys.onPressed: event => {
        event.accepted = true
        RecordViewModel.wakeScreenTemporarily()
    }

    MouseArea {
        objectName: "dimOverlayArea"
        anchors.fill: parent
        onClicked: RecordViewModel.wakeScreenTemporarily()
    }
}
