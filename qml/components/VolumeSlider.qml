import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// A volume slider between a quiet and a loud speaker symbol.
RowLayout {
    id: volume
    property alias slider: slider
    property alias from: slider.from
    property alias to: slider.to
    property real value: 0
    property color symbolColor: Theme.secondaryText
    signal moved(real value)
    spacing: Theme.smallSpacing

    Icon { name: "speaker.fill"; size: 18; color: volume.symbolColor }
    Slider {
        id: slider
        objectName: volume.objectName + "Slider"
        Accessible.name: Texts.t("Volume", "Громкость")
        Layout.fillWidth: true
        value: volume.value
        onMoved: volume.moved(value)
    }
    Icon { name: "speaker.wave.3.fill"; size: 18; color: volume.symbolColor }
}
