import QtQuick
import QtQuick.Controls

// Pops `menu` where its parent item is right-clicked; or the menu `menuComponent` makes at the
// first right-click, for the rows of a long list, which need none until then.
TapHandler {
    id: handler
    property Menu menu: null
    property Component menuComponent: null
    acceptedButtons: Qt.RightButton
    // Popped once the release is delivered: a menu opened while the handler still holds the
    // release ignores the next press.
    onTapped: (point) => {
        if (!menu && menuComponent)
            menu = menuComponent.createObject(handler.parent)
        if (menu)
            Qt.callLater(menu.popup, handler.parent, point.position.x, point.position.y)
    }
}
