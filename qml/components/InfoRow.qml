import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// A label at the leading edge and a value in the secondary colour at the trailing edge.
RowLayout {
    property alias label: name.text
    property alias value: shown.text
    property alias valueColor: shown.color
    property alias valueItem: shown
    Layout.fillWidth: true
    Label { id: name; Layout.fillWidth: true; color: Theme.text; wrapMode: Text.WordWrap }
    Label { id: shown; objectName: parent.objectName + "Value"; color: Theme.secondaryText }
}
