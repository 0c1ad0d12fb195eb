import QtQuick
import QtQuick.Controls
import Dormivox

// A stored night's results over the whole window. It has no Close button: as a phone's sheet it
// goes with a press outside it or when dragged down by its top bar; Escape or the results
// screen's own closed() dismisses it too.
Popup {
    id: sheet
    objectName: "nightDetailSheet"
    /// The night shown; opening with an id shows it.
    property string sessionId
    /// A rating, a note or new scores were saved for the shown night.
    signal nightEdited()

    function show(id) {
        sessionId = id
        open()
    }

    /// How far the sheet has been dragged down from its place (px).
    property real dragOffset: 0
    /// A drag further than this, or a quick flick down, dismisses the sheet.
    readonly property real dismissDistance: height / 4
    readonly property real dismissVelocity: 1000

    parent: Overlay.overlay
    x: 0
    y: (parent ? Math.round(parent.height * 0.04) : 0) + dragOffset
    width: parent ? parent.width : 0
    height: parent ? parent.height - Math.round(parent.height * 0.04) : 0
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle { color: Theme.background; radius: Theme.cardRadius }
    onClosed: dragOffset = 0

    Loader {
        id: detail
        anchors.fill: parent
        active: sheet.opened || sheet.visible
        sourceComponent: SessionDetailView {
            sessionId: sheet.sessionId
            openedAfterNight: false
            onClosed: sheet.close()
            onEdited: sheet.nightEdited()
        }
    }

    // The top bar is the sheet's handle: the sheet follows a drag down and goes when let go far
    // enough or fast enough, else it springs back. Its buttons still take taps.
    Item {
        id: handle
        objectName: "nightSheetHandle"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 48
        Rectangle {
            anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: 5 }
            width: 36; height: 5; radius: 2.5
            color: Theme.separator
        }
        DragHandler {
            id: drag
            target: null
            xAxis.enabled: false
            onTranslationChanged: if (active) sheet.dragOffset = Math.max(0, translation.y)
            onActiveChanged: {
                if (active)
                    return
                if (sheet.dragOffset > sheet.dismissDistance || centroid.velocity.y > sheet.dismissVelocity)
                    sheet.close()
                else
                    springBack.start()
            }
        }
    }
    NumberAnimation {
        id: springBack
        target: sheet
        property: "dragOffset"
        to: 0
        duration: 200
        easing.type: Easing.OutCubic
    }
}
