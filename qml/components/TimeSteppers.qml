import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// A time of day as an hour and a minute stepper side by side, narrow enough for both on a phone.
RowLayout {
    id: steppers
    property int hour
    property int minute
    property alias hourName: hourBox.objectName
    property alias minuteName: minuteBox.objectName
    /// The person stepped or typed a new hour or minute.
    signal edited(int hour, int minute)

    component Stepper: SpinBox {
        implicitWidth: 150
        editable: true
        font.pixelSize: 20
        textFromValue: v => String(v).padStart(2, "0")
        valueFromText: text => parseInt(text, 10)
    }

    Stepper {
        id: hourBox
        Accessible.name: Texts.t("Hour", "Часы")
        to: 23
        value: steppers.hour
        onValueModified: steppers.edited(value, minuteBox.value)
    }
    Label { text: ":"; color: Theme.text; font.pixelSize: 22 }
    Stepper {
        id: minuteBox
        Accessible.name: Texts.t("Minute", "Минуты")
        to: 59
        value: steppers.minute
        onValueModified: steppers.edited(hourBox.value, value)
    }
}
