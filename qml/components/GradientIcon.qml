import QtQuick
import Dormivox

// A system symbol filled with a vertical two-colour gradient (drawn on a canvas: the text item
// can only take one colour).
Canvas {
    id: icon
    property string name
    property real size: 64
    property color topColor: Theme.systemColor("cyan")
    property color bottomColor: Theme.systemColor("blue")
    width: size * 1.2
    height: size * 1.2

    onNameChanged: requestPaint()
    onSizeChanged: requestPaint()
    onTopColorChanged: requestPaint()
    onBottomColorChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        const gradient = ctx.createLinearGradient(0, 0, 0, height)
        gradient.addColorStop(0, topColor)
        gradient.addColorStop(1, bottomColor)
        ctx.fillStyle = gradient
        ctx.font = size + "px \"" + Icons.fontFamily + "\""
        ctx.textAlign = "center"
        ctx.textBaseline = "middle"
        ctx.fillText(Icons.glyph(name), width / 2, height / 2)
    }
}
