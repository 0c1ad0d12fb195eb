import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// The app's own documentation (its README) over the whole window; Escape or "Close" ends it.
Popup {
    id: sheet
    objectName: "documentSheet"
    parent: Overlay.overlay
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    modal: true
    padding: 0
    closePolicy: Popup.CloseOnEscape
    focus: true
    /// Markdown.
    property string text
    background: Rectangle { color: Theme.background }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: Theme.smallSpacing
            Item { Layout.fillWidth: true }
            Button {
                objectName: "documentClose"
                flat: true
                text: Texts.t("Close", "Закрыть")
                onClicked: sheet.close()
            }
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            Label {
                objectName: "documentText"
                width: parent.width
                padding: Theme.spacing
                wrapMode: Text.WordWrap
                textFormat: Text.MarkdownText
                color: Theme.text
                text: sheet.text
                onLinkActivated: link => Qt.openUrlExternally(link)
            }
        }
    }
}
