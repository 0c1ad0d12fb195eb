import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// A sheet over the window: a title bar with an optional cancel button on the left and the
// confirmation button on the right; Escape cancels (or confirms when there is no cancel), Enter
// confirms. The content scrolls below the bar.
Popup {
    id: sheet
    property string title
    property string confirmText: "OK"
    property string cancelText: ""
    property bool confirmEnabled: true
    default property alias content: body.data
    signal confirmed()
    signal cancelled()

    parent: Overlay.overlay
    width: parent ? parent.width : 390
    height: parent ? parent.height - 24 : 800
    y: parent ? parent.height - height : 0
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.NoAutoClose
    background: Rectangle { color: Theme.background; radius: Theme.cardRadius }

    function confirm() {
        if (confirmEnabled)
            confirmed()
    }
    function cancel() {
        if (cancelText.length > 0)
            cancelled()
        else
            confirm()
    }

    contentItem: FocusScope {
        focus: true
        Keys.onEscapePressed: sheet.cancel()
        Keys.onReturnPressed: sheet.confirm()
        Keys.onEnterPressed: sheet.confirm()

        RowLayout {
            id: bar
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.smallSpacing }
            Button {
                id: cancelButton
                objectName: "sheetCancel"
                visible: sheet.cancelText.length > 0
                text: sheet.cancelText
                flat: true
                onClicked: sheet.cancelled()
            }
            Label {
                objectName: "sheetTitle"
                // Centred on the sheet, whichever buttons flank it; a long title shrinks a little
                // before it is cut.
                readonly property real sideDifference: confirmButton.width
                                                       - (cancelButton.visible ? cancelButton.width : 0)
                Layout.fillWidth: true
                Layout.leftMargin: Math.max(0, sideDifference)
                Layout.rightMargin: Math.max(0, -sideDifference)
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter // a shrunk title stays on the buttons' line
                text: sheet.title
                font.pixelSize: 17
                font.bold: true
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 13
                color: Theme.text
                elide: Text.ElideRight
            }
            Button {
                id: confirmButton
                objectName: "sheetConfirm"
                text: sheet.confirmText
                flat: true
                font.bold: true
                enabled: sheet.confirmEnabled
                onClicked: sheet.confirm()
            }
        }
        Flickable {
            id: flick
            objectName: "sheetBody"
            anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
            contentHeight: body.childrenRect.height + Theme.largeSpacing
            clip: true
            ScrollBar.vertical: ScrollBar {}
            Item {
                id: body
                width: flick.width
                height: childrenRect.height
            }
        }
    }
}
