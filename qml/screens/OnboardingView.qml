import QtQuick
import QtQuick.Controls
import Dormivox

// First launch: the pages that end with "Get Started".
Rectangle {
    objectName: "onboardingView"
    color: "black"

    Button {
        objectName: "getStartedButton"
        anchors.centerIn: parent
        text: Texts.t("Get Started", "Начать")
        onClicked: AppSettings.hasCompletedOnboarding = true
    }
}
