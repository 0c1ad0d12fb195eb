import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// A tab's frame: the skin background and a large title; the screen's content goes below it.
Item {
    id: page
    property string title
    default property alias content: body.data
    property alias toolbar: tools.data

    SkinBackground { anchors.fill: parent }

    RowLayout {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.spacing }
        Label {
            objectName: "screenTitle"
            Layout.fillWidth: true
            text: page.title
            font.pixelSize: 30
            font.bold: true
            color: Theme.text
            elide: Text.ElideRight
        }
        Row { id: tools; spacing: Theme.smallSpacing }
    }
    Item {
        id: body
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom; topMargin: Theme.smallSpacing }
    }
}
