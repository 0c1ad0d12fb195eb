import QtQuick
import Dormivox

// One rounded bar per sample (0–1), side by side and vertically centred over the background.
WaveformBars {
    id: view
    objectName: "waveformView"
    property bool animated: false
    barColor: Theme.systemColor("cyan")

    slotWidth: RecordRules.waveformSlotWidth(count, width)
    barWidth: RecordRules.waveformBarWidth(count, width)
    // Only a change of the count moves the bars; new values only change their heights.
    Behavior on slotWidth { enabled: view.animated; NumberAnimation { duration: 100 } }
    Behavior on barWidth { enabled: view.animated; NumberAnimation { duration: 100 } }
}
