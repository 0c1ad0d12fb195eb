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

    // As many decimals as the stored value has (its shortest text), so the field shows what is
    // stored: 72.125 stays 72.125 rather than a rounded 72.13.
    function format(v) {
        const shortest = String(Number(v))
        const point = shortest.indexOf(".")
        const decimals = shortest.indexOf("e") >= 0 ? 2 : point < 0 ? 0 : Math.min(shortest.length - point - 1, 6)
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
