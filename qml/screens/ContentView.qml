import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Dormivox

// The main content: the onboarding until it is finished, then the five tabs; the black overlay
// of a dimmed night covers them and any open sheet or dialog.
Item {
    id: content
    objectName: "contentView"

    readonly property bool onboarding: !AppSettings.hasCompletedOnboarding
    property alias currentTab: tabBar.currentIndex
    readonly property var tabs: [
        { "en": "Record", "ru": "Запись", "symbol": "mic.fill", "page": "RecordScreen" },
        { "en": "History", "ru": "История", "symbol": "calendar", "page": "HistoryScreen" },
        { "en": "Trends", "ru": "Тренды", "symbol": "chart.line.uptrend.xyaxis", "page": "TrendsScreen" },
        { "en": "Learn", "ru": "Узнать", "symbol": "book.fill", "page": "LearnScreen" },
        { "en": "Settings", "ru": "Настройки", "symbol": "gearshape.fill", "page": "SettingsScreen" }
    ]

    function showTab(index) {
        tabBar.currentIndex = Math.max(0, Math.min(index, tabs.length - 1))
    }
    /// The screen object of a tab once it has been shown, else null.
    function screen(index) {
        const loader = pages.itemAt(index)
        return loader ? loader.item : null
    }

    Loader {
        id: onboardingLoader
        objectName: "onboardingLoader"
        anchors.fill: parent
        active: content.onboarding
        focus: content.onboarding
        sourceComponent: OnboardingView {}
    }
    /// The onboarding while it is shown, else null.
    readonly property var onboardingView: onboardingLoader.item

    Item {
        id: main
        objectName: "tabs"
        anchors.fill: parent
        visible: !content.onboarding

        StackLayout {
            id: stack
            anchors { left: parent.left; right: parent.right; top: parent.top; bottom: tabBar.top }
            currentIndex: tabBar.currentIndex

            Repeater {
                id: pages
                model: content.tabs
                // A tab's screen is built when first shown and kept, so switching back is instant.
                delegate: Loader {
                    required property var modelData
                    required property int index
                    objectName: "tabPage_" + modelData.page
                    active: !content.onboarding && (StackLayout.isCurrentItem || item !== null)
                    source: "../screens/" + modelData.page + ".qml"
                }
            }
        }

        TabBar {
            id: tabBar
            objectName: "tabBar"
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            Material.accent: Theme.accent
            Material.background: Theme.secondaryBackground

            Repeater {
                model: content.tabs
                delegate: TabButton {
                    id: tabButton
                    required property var modelData
                    required property int index
                    objectName: "tab_" + index
                    text: Texts.t(modelData.en, modelData.ru) // read out; the label below draws it
                    readonly property bool selected: index === tabBar.currentIndex
                    display: AbstractButton.TextUnderIcon
                    padding: 6
                    contentItem: Column {
                        spacing: 2
                        Icon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            name: tabButton.modelData.symbol
                            size: 22
                            color: tabButton.selected ? Theme.accent : Theme.secondaryText
                        }
                        Label {
                            objectName: "tabLabel_" + tabButton.index
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: tabButton.text
                            font.pixelSize: 11
                            color: tabButton.selected ? Theme.accent : Theme.secondaryText
                        }
                    }
                }
            }
        }
    }

    // Ctrl+Tab / Ctrl+Shift+Tab (and Ctrl+PgDown / Ctrl+PgUp) step through the tabs.
    Shortcut {
        sequences: [StandardKey.NextChild, "Ctrl+PgDown"]
        enabled: !content.onboarding
        onActivated: content.showTab((tabBar.currentIndex + 1) % content.tabs.length)
    }
    Shortcut {
        sequences: [StandardKey.PreviousChild, "Ctrl+PgUp"]
        enabled: !content.onboarding
        onActivated: content.showTab((tabBar.currentIndex + content.tabs.length - 1) % content.tabs.length)
    }

    // Ctrl+1 … Ctrl+5 switch tabs from the keyboard.
    Repeater {
        model: 5
        Item {
            required property int index
            Shortcut {
                sequence: "Ctrl+" + (index + 1)
                enabled: !content.onboarding
                onActivated: content.showTab(index)
            }
        }
    }

    // In the window's overlay, above every sheet and dialog.
    DimOverlay {}
}
