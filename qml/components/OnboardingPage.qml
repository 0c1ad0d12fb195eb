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
        contentHeight: Math.max(column.height, height)
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        // Centred while it fits; from the top, and scrolling, when the window is short. The
        // wrapped texts set the height, so nothing is squeezed over its neighbour.
        Column {
            id: column
            width: flick.width
            y: Math.max(0, (flick.height - height) / 2)
            spacing: 16
            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: !page.gradientSymbol
                name: page.symbol
                size: 64
                color: page.symbolColor
            }
            GradientIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: page.gradientSymbol
                name: page.symbol
                size: 80
            }
            Label {
                width: parent.width
                text: page.title
                font.pixelSize: page.titleSize
                font.bold: true
                color: "white"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
            Label {
                width: parent.width
                visible: page.subtitle !== ""
                text: page.subtitle
                font.pixelSize: 16
                color: Theme.systemColor("gray")
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
            Item { width: 1; height: 0 } // a second spacing above the page's own content
            ColumnLayout {
                id: body
                width: parent.width
                spacing: 16
            }
        }
    }
    Item {
        id: buttonSlot
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; bottomMargin: 56 }
        height: childrenRect.height
    }
}
