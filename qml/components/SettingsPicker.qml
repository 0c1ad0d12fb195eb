import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// A labelled choice of one value among [{value, name}]; shows `value` and reports a pick.
RowLayout {
    id: picker
    property string label
    property var choices: []
    property string textRole: "name"
    property var value
    signal picked(var value)
    Layout.fillWidth: true

    function sync() { box.currentIndex = box.indexOfValue(picker.value) }
    onValueChanged: sync()
    onChoicesChanged: Qt.callLater(sync)

    Label {
        Layout.fillWidth: true
        text: picker.label
        color: Theme.text
        wrapMode: Text.WordWrap
    }
    ComboBox {
        id: box
        objectName: picker.objectName + "Box"
        model: picker.choices
        textRole: picker.textRole
        valueRole: "value"
        Layout.preferredWidth: 170
        Component.onCompleted: picker.sync()
        onActivated: {
            picker.picked(currentValue)
            picker.sync()
        }
    }
}
