import QtQuick
import QtQuick.Controls

// Pops `menu` where its parent item is right-clicked.
TapHandler {
    id: handler
    required property Menu menu
    acceptedButtons: Qt.RightButton
    // Popped once the release is delivered: a menu opened while the handler still holds the
    // release ignores the next press.
    onTapped: (point) => Qt.callLater(menu.popup, handler.parent, point.position.x, point.position.y)
}
