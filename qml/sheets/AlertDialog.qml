import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// A centred alert: a title, a message and the given buttons. Escape closes it.
Dialog {
    id: alert
    property string message
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 320, 340)
    modal: true
    closePolicy: Popup.CloseOnEscape
    focus: true
    background: PopupCard {}
    contentItem: Label {
        objectName: alert.objectName + "Message"
        text: alert.message
        wrapMode: Text.WordWrap
        color: Theme.text
    }
}
