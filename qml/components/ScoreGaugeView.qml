import QtQuick
import QtQuick.Shapes
import Dormivox

// A ring showing score out of maxScore from the top, clockwise, with the value in the centre.
Column {
    id: gauge
    property real score
    property string formattedScore // as the rest of the screen rounds it ("%.0f"), made in C++
    property real maxScore: 100
    property string title
    property string unit
    property color color: Theme.systemColor("green")
    property real fraction: maxScore > 0 ? Math.max(0, Math.min(score / maxScore, 1)) : 0
    spacing: 6

    Behavior on fraction { NumberAnimation { duration: 1000; easing.type: Easing.InOutQuad } }

    Item {
        width: 90; height: 90
        Shape {
            anchors.fill: parent
            ShapePath {
                strokeColor: Theme.alpha(Theme.systemColor("gray"), 0.2)
                strokeWidth: 8
                fillColor: "transparent"
                PathAngleArc { centerX: 45; centerY: 45; radiusX: 41; radiusY: 41; startAngle: 0; sweepAngle: 360 }
            }
            ShapePath {
                strokeColor: gauge.color
                strokeWidth: 8
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                PathAngleArc { centerX: 45; centerY: 45; radiusX: 41; radiusY: 41; startAngle: -90; sweepAngle: 360 * gauge.fraction }
            }
        }
        Column {
            anchors.centerIn: parent
            Text {
                objectName: "gaugeValue"
                anchors.horizontalCenter: parent.horizontalCenter
                text: gauge.formattedScore
                font.pixelSize: 28
                font.bold: true
                color: Theme.text
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: gauge.unit !== ""
                text: gauge.unit
                font.pixelSize: 11
                color: Theme.secondaryText
            }
        }
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: gauge.title
        font.pixelSize: 12
        color: Theme.secondaryText
    }
}
