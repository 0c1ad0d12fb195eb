import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// A decimal number in the system locale's format; each valid edit is written at once.
RowLayout {
    id: row
    property string label
    property string symbol
    property string unit
    property real value
    signal edited(real value)
    Layout.fillWidth: true

    function format(v) {
        const decimals = Math.round(v) === v ? 0 : (Math.round(v * 10) === v * 10 ? 1 : 2)
        return Number(v).toLocaleString(Qt.locale(), 'f', decimals)
    }
    onValueChanged: if (!field.activeFocus) field.text = format(value)
    Component.onCompleted: field.text = format(value)

    Icon { name: row.symbol; size: 16; color: Theme.accent }
    Label { Layout.fillWidth: true; text: row.label; color: Theme.text }
    TextField {
        id: field
        objectName: row.objectName + "Field"
        Accessible.name: row.label + ", " + row.unit
        Layout.preferredWidth: 70
        horizontalAlignment: TextInput.AlignRight
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        selectByMouse: true
        onTextEdited: {
            let v = NaN
            try { v = Number.fromLocaleString(Qt.locale(), text) } catch (e) { v = Number(text) }
            if (isFinite(v) && v >= 0)
                row.edited(v)
        }
        onEditingFinished: text = row.format(row.value)
        Keys.onReturnPressed: focus = false
    }
    Label { text: row.unit; color: Theme.secondaryText }
}
