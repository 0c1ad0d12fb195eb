import QtQuick
import QtQuick.Controls
import Dormivox

// The dimmed night: opaque black over the whole window while the night controller dims the
// screen; a tap (or any key) wakes it for a few seconds (the recording goes on). Absent otherwise.
// It is a popup above every other one, so that open sheets, dialogs and menus go dark too and
// the tap reaches the black layer, not them.
Popup {
    id: overlay
    objectName: "dimOverlay"
    parent: Overlay.overlay
    z: 1000
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    margins: 0
    modal: true
    dim: false
    focus: true
    closePolicy: Popup.NoAutoClose
    enter: null
    exit: null
    visible: RecordViewModel.isScreenDimmed
    background: null

    // The keyboard belongs to the black layer while it is shown, and goes back afterwards.
    property Item focusBefore: null
    onAboutToShow: focusBefore = layer.Window.activeFocusItem
    onClosed: {
        if (focusBefore)
            focusBefore.forceActiveFocus()
        focusBefore = null
    }

    contentItem: Rectangle {
        id: layer
        objectName: "dimLayer"
        color: "black"
        focus: true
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
}
