import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// Small explanatory text under a control, in the secondary colour.
Label {
    Layout.fillWidth: true
    wrapMode: Text.WordWrap
    font.pixelSize: 12
    color: Theme.secondaryText
}
