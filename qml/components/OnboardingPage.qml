import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// The frame of an onboarding page: a symbol, a title and a gray subtitle, the page's own content,
// and its button at the bottom. The upper part scrolls when the window is short.
Item {
    id: page
    property string symbol
    property color symbolColor: Theme.systemColor("cyan")
    property string title
    property int titleSize: 28
    property string subtitle
    default property alias content: body.data
    property alias button: buttonSlot.data
    /// The symbol filled with the cyan-to-blue gradient instead of `symbolColor`.
    property bool gradientSymbol: false

    Flickable {
        id: flick
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: buttonSlot.top; bottomMargin: 16 }
        contentHeight: Math.max(column.implicitHeight, height)
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            width: flick.width
            height: flick.contentHeight
            spacing: 16
            Item { Layout.fillHeight: true }
            Icon {
                Layout.alignment: Qt.AlignHCenter
                visible: !page.gradientSymbol
                name: page.symbol
                size: 64
                color: page.symbolColor
            }
            GradientIcon {
                Layout.alignment: Qt.AlignHCenter
                visible: page.gradientSymbol
                name: page.symbol
                size: 80
            }
            Label {
                Layout.fillWidth: true
                text: page.title
                font.pixelSize: page.titleSize
                font.bold: true
                color: "white"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
            Label {
                Layout.fillWidth: true
                visible: page.subtitle !== ""
                text: page.subtitle
                font.pixelSize: 16
                color: Theme.systemColor("gray")
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
            ColumnLayout {
                id: body
                Layout.fillWidth: true
                Layout.topMargin: 16
                spacing: 16
            }
            Item { Layout.fillHeight: true }
        }
    }
    Item {
        id: buttonSlot
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; bottomMargin: 56 }
        height: childrenRect.height
    }
}
