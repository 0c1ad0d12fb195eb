import QtQuick
import QtQuick.Controls
import Dormivox

// A menu on an opaque card of its own (PopupCard).
Menu {
    background: PopupCard {
        implicitWidth: 220
        implicitHeight: 40
        radius: Theme.smallRadius
    }
}
