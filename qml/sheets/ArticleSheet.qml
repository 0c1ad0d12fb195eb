import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// One article over the whole window: icon, title, subtitle and the body. It holds a copy of the
// article, so a language switch meanwhile changes nothing here until it is closed.
Popup {
    id: sheet
    objectName: "articleSheet"
    property var article: null
    parent: Overlay.overlay
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    modal: true
    padding: 0
    closePolicy: Popup.CloseOnEscape
    focus: true
    onClosed: article = null
    // The close button's text is part of the article's language too.
    property string closeText

    function show(entry) {
        article = Object.assign({}, entry)
        closeText = Texts.t("Close", "Закрыть")
        open()
    }

    background: Rectangle { color: Theme.background }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: Theme.smallSpacing
            Item { Layout.fillWidth: true }
            Button {
                objectName: "articleClose"
                flat: true
                text: sheet.closeText
                onClicked: sheet.close()
            }
        }
        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: body.implicitHeight + 2 * Theme.spacing
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            ColumnLayout {
                id: body
                x: Theme.spacing
                width: parent.width - 2 * Theme.spacing
                spacing: 10
                Icon {
                    name: sheet.article ? sheet.article.iconName : ""
                    size: 40
                    color: Theme.systemColor(sheet.article ? sheet.article.color : "gray")
                }
                Label { objectName: "articleSheetTitle"; Layout.fillWidth: true; text: sheet.article ? sheet.article.title : ""; font.pixelSize: 26; font.bold: true; color: Theme.text; wrapMode: Text.WordWrap }
                Label { Layout.fillWidth: true; text: sheet.article ? sheet.article.subtitle : ""; font.pixelSize: 15; color: Theme.secondaryText; wrapMode: Text.WordWrap }
                DisclaimerBanner { Layout.fillWidth: true }
                Label {
                    objectName: "articleBody"
                    Layout.fillWidth: true
                    text: sheet.article ? sheet.article.content : ""
                    font.pixelSize: 16
                    lineHeightMode: Text.FixedHeight
                    lineHeight: 28
                    color: Theme.text
                    wrapMode: Text.WordWrap
                }
            }
        }
    }
}
