import QtQuick
import Dormivox

// The heading of a results section.
Text {
    font.pixelSize: 17
    font.weight: Font.DemiBold
    color: Theme.text
}
