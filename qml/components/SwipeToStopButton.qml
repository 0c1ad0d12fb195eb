import QtQuick
import QtQuick.Controls
import Dormivox

// Stops the night only on a deliberate swipe: the thumb must be dragged three quarters of the way;
// a shorter swipe springs back. On completion the thumb runs to the end and `stop` follows 0.2 s
// later. From the keyboard the same swipe is four presses of the Right arrow (Left takes one back),
// and the thumb springs back when the focus leaves.
Item {
    id: swipe
    objectName: "swipeToStop"
    signal stop()
    property real offset: 0
    property bool isDragging: false
    /// The swipe has completed: the thumb runs to the end, then the night stops.
    readonly property bool stopping: complete.running || stopDelay.running
    property real trackWidth: 280
    property real thumbSize: 56
    property real threshold: 0.75
    readonly property real travel: RecordRules.swipeTravel(trackWidth, thumbSize)
    readonly property color red: Theme.systemColor("red")
    width: trackWidth
    height: thumbSize + 8
    activeFocusOnTab: true
    Keys.onRightPressed: step(1)
    Keys.onLeftPressed: step(-1)
    onActiveFocusChanged: if (!activeFocus && !isDragging && !stopping) springBack.start()
    // A screen reader cannot swipe: it presses.
    Accessible.role: Accessible.Button
    Accessible.name: Texts.t("Stop recording", "Остановить запись")
    Accessible.onPressAction: swipe.stop()

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Theme.alpha(swipe.red, 0.2)
        border.width: swipe.activeFocus ? 2 : 0
        border.color: swipe.red
    }
    Label {
        objectName: "swipeLabel"
        anchors.centerIn: parent
        text: Texts.t("Swipe to stop", "Свайп для остановки")
        color: swipe.red
        font.pixelSize: 15
        font.weight: Font.Medium
    }
    Rectangle {
        objectName: "swipeFill"
        height: parent.height
        width: swipe.thumbSize + swipe.offset + 4
        radius: height / 2
        color: swipe.red
        opacity: 0.4 * Math.max(swipe.offset, 0) / swipe.travel
    }
    Rectangle {
        id: thumb
        objectName: "swipeThumb"
        x: 4 + swipe.offset
        y: 4
        width: swipe.thumbSize
        height: swipe.thumbSize
        radius: width / 2
        color: swipe.red
        Icon { anchors.centerIn: parent; name: "stop.fill"; size: 24; color: "white" }

        MouseArea {
            property real startX: 0
            anchors.fill: parent
            enabled: !swipe.stopping
            onPressed: mouse => {
                springBack.stop()
                startX = mapToItem(swipe, mouse.x, mouse.y).x
            }
            onPositionChanged: mouse => {
                const dx = mapToItem(swipe, mouse.x, mouse.y).x - startX
                if (!swipe.isDragging && Math.abs(dx) < 10)
                    return
                swipe.isDragging = true
                swipe.offset = Math.max(0, Math.min(dx, swipe.travel))
            }
            onReleased: swipe.release()
            onCanceled: swipe.release()
        }
    }

    function step(direction) {
        if (stopping || isDragging)
            return
        springBack.stop()
        offset = Math.max(0, Math.min(offset + direction * travel / 4, travel))
        if (offset >= travel)
            complete.start()
    }

    function release() {
        if (!isDragging)
            return
        isDragging = false
        if (RecordRules.swipeCompletes(offset, travel, threshold))
            complete.start()
        else
            springBack.start()
    }

    NumberAnimation {
        id: springBack
        target: swipe; property: "offset"; to: 0
        duration: 300
        easing.type: Easing.OutBack
        easing.overshoot: 0.7
    }
    NumberAnimation {
        id: complete
        target: swipe; property: "offset"; to: swipe.travel
        duration: 200
        easing.type: Easing.OutQuad
        onFinished: stopDelay.start()
    }
    Timer {
        id: stopDelay
        interval: 200
        onTriggered: {
            swipe.stop()
            swipe.offset = 0
        }
    }
}
