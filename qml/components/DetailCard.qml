import QtQuick
import Dormivox

// One section of the results screen: its content with the standard spacing around it, on the
// secondary background with rounded corners.
Rectangle {
    default property alias content: column.data
    property alias spacing: column.spacing
    width: parent ? parent.width : 0
    implicitHeight: column.implicitHeight + 2 * Theme.spacing
    radius: 16
    color: Theme.secondaryBackground
    clip: true

    Column {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.spacing }
        spacing: Theme.smallSpacing
    }
}
