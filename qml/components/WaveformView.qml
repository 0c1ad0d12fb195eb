import QtQuick
import Dormivox

// One rounded bar per sample (0–1), side by side and vertically centred over the background.
Rectangle {
    id: view
    objectName: "waveformView"
    property var samples: []
    property color barColor: Theme.systemColor("cyan")
    property bool animated: false
    color: "transparent"

    readonly property int count: samples ? samples.length : 0
    readonly property real slotWidth: RecordRules.waveformSlotWidth(count, width)
    readonly property real barWidth: RecordRules.waveformBarWidth(count, width)

    Repeater {
        // The count, not the list, is the model: new values only move the bars' heights.
        model: view.count
        Rectangle {
            required property int index
            objectName: "waveBar_" + index
            x: index * view.slotWidth
            width: view.barWidth
            height: RecordRules.waveformBarHeight(view.samples[index] || 0, view.height)
            y: (view.height - height) / 2
            radius: Math.min(width, height) / 2
            color: view.barColor
            Behavior on x { enabled: view.animated; NumberAnimation { duration: 100 } }
            Behavior on width { enabled: view.animated; NumberAnimation { duration: 100 } }
        }
    }
}
