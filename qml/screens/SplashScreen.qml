import QtQuick
import Dormivox

// The launch picture: shown 1.8 s, then faded out over 0.5 s (ease-out), after which the main
// content takes the window.
Item {
    id: splash
    objectName: "splashScreen"
    property bool isActive: false

    Rectangle {
        anchors.fill: parent
        opacity: picture.opacity
        color: Qt.rgba(0.05, 0.05, 0.2, 1)
    }
    Image {
        id: picture
        anchors.fill: parent
        source: "../images/SplashImage.png"
        fillMode: Image.PreserveAspectCrop
        asynchronous: false
        smooth: true
    }

    SequentialAnimation {
        running: true
        PauseAnimation { duration: 1800 }
        NumberAnimation { target: picture; property: "opacity"; to: 0; duration: 500; easing.type: Easing.OutQuad }
        ScriptAction { script: splash.isActive = true }
    }
}
