import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// A tab's frame: the skin background and a large title (or a small centred one, `inlineTitle`),
// with tools before and after it; the screen's content goes below it.
Item {
    id: page
    property string title
    property bool inlineTitle: false
    default property alias content: body.data
    property alias toolbar: tools.data
    property alias leadingToolbar: leadingTools.data

    SkinBackground { anchors.fill: parent }

    RowLayout {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.spacing }
        Row { id: leadingTools; spacing: Theme.smallSpacing }
        Label {
            objectName: "screenTitle"
            Layout.fillWidth: true
            Layout.preferredHeight: 36 // the same height either way, so the content starts where it did
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: page.inlineTitle ? Text.AlignHCenter : Text.AlignLeft
            text: page.title
            font.pixelSize: page.inlineTitle ? 17 : 30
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
