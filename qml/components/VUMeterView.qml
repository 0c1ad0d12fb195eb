import QtQuick
import Dormivox

// The input level as a row of bars: green, then yellow, then red along the row; a bar is opaque
// while the level reaches it and faint otherwise.
Row {
    id: meter
    objectName: "vuMeter"
    property real level: 0
    property int barCount: 30
    spacing: 2
    height: 24

    Repeater {
        model: meter.barCount
        Rectangle {
            required property int index
            objectName: "vuBar_" + index
            width: Math.max((meter.width - (meter.barCount - 1) * meter.spacing) / meter.barCount, 1)
            height: meter.height
            radius: 2
            color: Theme.systemColor(RecordRules.vuBarColorName(index, meter.barCount))
            opacity: RecordRules.vuBarLit(index, meter.barCount, meter.level) ? 1 : 0.15
        }
    }
}
