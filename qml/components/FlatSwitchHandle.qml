import QtQuick

// Material lifts a switch's handle with a shadow drawn by a shader, which the software renderer
// cannot draw: there the handle vanished, and with it what the switch says. There it is drawn flat.
// Put one inside the switch: FlatSwitchHandle { control: theSwitch }
Item {
    id: fix
    required property Item control
    visible: false

    Binding {
        target: fix.control.indicator && fix.control.indicator.handle ? fix.control.indicator.handle.layer : null
        property: "enabled"
        value: false
        when: fix.GraphicsInfo.api === GraphicsInfo.Software
    }
}
