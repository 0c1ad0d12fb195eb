import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// The application log in a small monospaced font, kept scrolled to its end; refresh, clear and
// share it from the menu.
SubPage {
    id: page
    objectName: "logViewerView"
    title: Texts.t("App logs", "Логи приложения")
    property bool autoScroll: true
    property alias viewer: viewer
    property alias menu: menu

    LogViewer {
        id: viewer
        onLogTextChanged: if (page.autoScroll) Qt.callLater(lines.positionViewAtEnd)
    }
    Component.onCompleted: viewer.refresh()
    // The page stays open under other tabs; coming back shows what was logged meanwhile.
    onVisibleChanged: if (visible) viewer.refresh()

    toolbar: IconButton {
        id: menuButton
        objectName: "logMenuButton"
        symbol: "ellipsis.circle"
        text: Texts.t("More actions", "Другие действия")
        onClicked: menu.popup(menuButton, 0, menuButton.height)
    }
    PlainMenu {
        id: menu
        objectName: "logMenu"
        SymbolMenuItem {
            objectName: "logRefresh"
            text: Texts.t("Refresh", "Обновить")
            symbol: "arrow.clockwise"
            onTriggered: viewer.refresh()
        }
        SymbolMenuItem {
            objectName: "logClear"
            text: Texts.t("Clear", "Очистить")
            symbol: "trash"
            destructive: true
            onTriggered: viewer.clear()
        }
        SymbolMenuItem {
            objectName: "logShare"
            text: Texts.t("Share", "Поделиться")
            symbol: "square.and.arrow.up"
            onTriggered: if (share.item) share.item.open(menuButton)
        }
    }
    // The shared menu: copy the text to the clipboard, or save it as a file.
    Loader {
        id: share
        objectName: "logShareMenu"
        source: "../components/ShareMenu.qml"
        onLoaded: {
            item.makeText = () => viewer.logText
            item.makeFile = () => viewer.writeShareFile()
        }
    }

    ListView {
        id: lines
        objectName: "logLines"
        anchors { fill: parent; margins: 8 }
        clip: true
        model: viewer
        ScrollBar.vertical: ScrollBar {}
        delegate: Text {
            required property string line
            width: ListView.view.width
            text: line
            textFormat: Text.PlainText
            wrapMode: Text.WrapAnywhere
            font.family: "monospace"
            font.pixelSize: 10
            color: Theme.text
        }
    }
}
