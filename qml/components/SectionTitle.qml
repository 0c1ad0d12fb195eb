import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// The small header of a section in a sheet's list.
Label {
    Layout.fillWidth: true
    Layout.leftMargin: Theme.spacing
    Layout.topMargin: Theme.largeSpacing
    Layout.bottomMargin: 6
    font.pixelSize: 13
    font.capitalization: Font.AllUppercase
    color: Theme.secondaryText
}
