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
    /// A second line under each entry in the list, from this role (none when empty).
    property string descriptionRole
    property var value
    /// False hides the label where its section's title already names the choice.
    property bool labelShown: true
    signal picked(var value)
    Layout.fillWidth: true

    function sync() { box.currentIndex = box.indexOfValue(picker.value) }
    onValueChanged: sync()
    onChoicesChanged: Qt.callLater(sync)

    Label {
        visible: picker.labelShown
        Layout.fillWidth: true
        // The label gives way first, down to a word's room; then the box.
        Layout.preferredWidth: 72
        Layout.minimumWidth: 72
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
        Accessible.name: picker.label
        // Filling, so that a row too narrow for both shrinks the box too, down to its minimum.
        Layout.fillWidth: true
        Layout.preferredWidth: 170
        Layout.maximumWidth: 170
        Layout.minimumWidth: 110
        Component.onCompleted: picker.sync()
        delegate: ItemDelegate {
            id: entry
            required property var modelData
            required property int index
            width: ListView.view ? ListView.view.width : implicitWidth
            highlighted: box.highlightedIndex === entry.index
            contentItem: Column {
                spacing: 2
                Label { width: parent.width; text: entry.modelData[picker.textRole]; color: Theme.text; wrapMode: Text.WordWrap }
                Label {
                    width: parent.width
                    visible: picker.descriptionRole !== ""
                    text: visible ? entry.modelData[picker.descriptionRole] : ""
                    font.pixelSize: 12
                    color: Theme.secondaryText
                    wrapMode: Text.WordWrap
                }
            }
        }
        popup.width: Math.max(box.width, 260)
        onActivated: {
            picker.picked(currentValue)
            picker.sync()
        }
    }
}
