import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Dormivox

// The one window: the splash, then the main content for the rest of the process.
ApplicationWindow {
    id: window
    objectName: "mainWindow"
    width: 390
    height: 844
    minimumWidth: 320
    minimumHeight: 560
    visible: true
    title: "Dormivox"
    color: Theme.background
    font.family: "Noto Sans"
    // Buttons say their texts as written ("Start now"), not in the style's capitals.
    font.capitalization: Font.MixedCase

    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.accent: Theme.accent
    Material.primary: Theme.accent

    /// Shows a tab of the main content (0 record … 4 settings); for the keyboard and the tests.
    function showTab(index) {
        if (contentLoader.item)
            contentLoader.item.showTab(index)
    }
    readonly property var content: contentLoader.item

    Loader {
        id: contentLoader
        objectName: "contentLoader"
        anchors.fill: parent
        active: splash.isActive
        sourceComponent: ContentView {}
    }

    SplashScreen {
        id: splash
        anchors.fill: parent
        visible: !isActive
    }
}
