import QtQuick
import QtQuick.Controls
import Dormivox

// A screen with nothing to show yet: a large faint symbol, a title and one line of advice.
Column {
    property string symbol
    property string title
    property string message
    spacing: Theme.smallSpacing

    Icon {
        anchors.horizontalCenter: parent.horizontalCenter
        name: parent.symbol
        size: 60
        color: Theme.alpha(Theme.systemColor("gray"), 0.4)
    }
    Label {
        anchors.horizontalCenter: parent.horizontalCenter
        text: parent.title
        font.pixelSize: 22
        font.bold: true
        color: Theme.text
    }
    Label {
        anchors.horizontalCenter: parent.horizontalCenter
        text: parent.message
        color: Theme.secondaryText
    }
}
