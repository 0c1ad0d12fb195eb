import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// A message that something went wrong with the night, in red; absent while there is no text.
Rectangle {
    id: banner
    property string text
    property string icon: "exclamationmark.triangle.fill"
    visible: text.length > 0
    implicitHeight: visible ? row.implicitHeight + 2 * Theme.smallSpacing : 0
    radius: Theme.smallRadius
    color: Theme.alpha(Theme.systemColor("red"), 0.15)
    border.width: 1
    border.color: Theme.alpha(Theme.systemColor("red"), 0.5)

    RowLayout {
        id: row
        anchors { fill: parent; margins: Theme.smallSpacing }
        spacing: Theme.smallSpacing
        Icon { name: banner.icon; size: 20; color: Theme.systemColor("red"); Layout.alignment: Qt.AlignTop }
        Label {
            objectName: banner.objectName + "Text"
            Layout.fillWidth: true
            text: banner.text
            wrapMode: Text.WordWrap
            color: Theme.text
        }
    }
}
