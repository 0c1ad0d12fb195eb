import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// A labelled switch that shows `value` and reports the user's flip; what it shows afterwards is
// whatever `value` then says (a refused permission flips it back).
RowLayout {
    id: row
    property string label
    property bool value
    signal flipped(bool on)
    Layout.fillWidth: true

    Label {
        Layout.fillWidth: true
        text: row.label
        color: Theme.text
        wrapMode: Text.WordWrap
    }
    Switch {
        id: toggle
        objectName: row.objectName + "Switch"
        checked: row.value
        Accessible.name: row.label
        onToggled: {
            row.flipped(checked)
            checked = Qt.binding(() => row.value)
        }
        FlatSwitchHandle { control: toggle }
    }
}
