import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// A page opened from another: the skin background, a back button, an inline title and the
// page's toolbar; the content goes below. Escape goes back too.
FocusScope {
    id: page
    property string title
    property string backTitle: Texts.t("Settings", "Настройки")
    default property alias content: body.data
    property alias toolbar: tools.data
    signal back()
    focus: true
    Keys.onEscapePressed: page.back()

    SkinBackground { anchors.fill: parent }

    RowLayout {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.smallSpacing }
        ToolButton {
            id: backButton
            objectName: "backButton"
            text: page.backTitle || Texts.t("Back", "Назад")
            contentItem: RowLayout {
                spacing: 2
                Icon { name: "chevron.left"; size: 18; color: Theme.accent }
                // In a narrow window the page's own title needs the room more.
                Label { visible: page.width >= 360; text: page.backTitle; color: Theme.accent }
            }
            onClicked: page.back()
        }
        Label {
            objectName: "pageTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: page.title
            font.pixelSize: 17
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
