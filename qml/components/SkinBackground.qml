import QtQuick
import Dormivox

// Drawn behind a screen's content: the system background, then the night-sky picture (the
// "Dreamy Sky" skin) or a top-to-bottom gradient of the skin's accents.
Rectangle {
    objectName: "skinBackground"
    color: Theme.background

    Image {
        objectName: "skinPicture"
        anchors.fill: parent
        visible: Theme.pictureSkin
        source: visible ? "../images/DreamySkyBg.png" : ""
        asynchronous: true // decoding the 780 x 1688 picture held the first frame of a screen
        fillMode: Image.PreserveAspectCrop
        opacity: 0.4
    }
    Rectangle {
        objectName: "skinGradient"
        anchors.fill: parent
        visible: !Theme.pictureSkin
        gradient: Gradient {
            GradientStop { position: 0.0; color: Theme.alpha(Theme.accent, 0.25) }
            GradientStop { position: 0.5; color: Theme.alpha(Theme.secondaryAccent, 0.12) }
            GradientStop { position: 1.0; color: "transparent" }
        }
    }
}
