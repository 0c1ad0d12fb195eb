import QtQuick
import QtQuick.Controls
import Dormivox

// A stored night's results over the whole window. It has no Close button: Escape or the results
// screen's own closed() dismisses it.
Popup {
    id: sheet
    objectName: "nightDetailSheet"
    /// The night shown; opening with an id shows it.
    property string sessionId

    function show(id) {
        sessionId = id
        open()
    }

    parent: Overlay.overlay
    x: 0
    y: parent ? Math.round(parent.height * 0.04) : 0
    width: parent ? parent.width : 0
    height: parent ? parent.height - y : 0
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape
    background: Rectangle { color: Theme.background; radius: Theme.cardRadius }

    Loader {
        id: detail
        anchors.fill: parent
        active: sheet.opened || sheet.visible
        sourceComponent: SessionDetailView {
            sessionId: sheet.sessionId
            openedAfterNight: false
            onClosed: sheet.close()
        }
    }
}
