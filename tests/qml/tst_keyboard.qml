import QtQuick
import QtTest
import Dormivox
import DormivoxTest

// The window from the keyboard: stepping through the tabs and lighting a dimmed night's screen.
Item {
    id: stage
    width: 390
    height: 844

TestCase {
    id: test
    name: "Keyboard"
    when: windowShown

    Component { id: contentView; ContentView { width: 390; height: 800 } }

    function init() {
        TestHooks.resetSettings()
        TestHooks.resetNight()
    }

    function findByName(root, name) {
        if (!root)
            return null
        if (root.objectName === name)
            return root
        // data also holds popups, which are not child items.
        const kids = root.data || root.children || []
        for (let i = 0; i < kids.length; ++i) {
            const found = findByName(kids[i], name)
            if (found)
                return found
        }
        return null
    }

    function test_ctrlTabStepsThroughTheTabsBothWays() {
        const content = createTemporaryObject(contentView, stage)
        waitForRendering(content)
        const seen = []
        for (let i = 0; i < 6; ++i) {
            keyClick(Qt.Key_Tab, Qt.ControlModifier)
            seen.push(content.currentTab)
        }
        compare(seen, [1, 2, 3, 4, 0, 1])
        keyClick(Qt.Key_PageUp, Qt.ControlModifier)
        keyClick(Qt.Key_PageUp, Qt.ControlModifier)
        compare(content.currentTab, 4)
        keyClick(Qt.Key_3, Qt.ControlModifier)
        compare(content.currentTab, 2)
    }

    function test_everyControlHasAName() {
        TestHooks.insertNight(1, 7, 40, 90)
        const content = createTemporaryObject(contentView, stage)
        const unnamed = []
        for (let tab = 0; tab < 5; ++tab) {
            content.showTab(tab)
            waitForRendering(content)
            for (const name of TestHooks.unnamedControls(content))
                unnamed.push(tab + ":" + name)
        }
        compare(unnamed, [])
    }

    function test_tabsDoNotMoveDuringTheOnboarding() {
        AppSettings.hasCompletedOnboarding = false
        const content = createTemporaryObject(contentView, stage)
        waitForRendering(content)
        keyClick(Qt.Key_Tab, Qt.ControlModifier)
        keyClick(Qt.Key_2, Qt.ControlModifier)
        compare(content.currentTab, 0)
        compare(content.onboardingView.currentPage, 0)
    }

    function test_anyKeyWakesTheDimmedNightWithoutStopping() {
        const content = createTemporaryObject(contentView, stage)
        waitForRendering(content)
        const overlay = findByName(content, "dimOverlay")
        RecordViewModel.startSession()
        TestHooks.advanceClock(4)
        TestHooks.advanceClock(AppSettings.screenDimDelay + 1)
        verify(overlay.visible)
        verify(overlay.activeFocus, "the black layer takes the keyboard")
        keyClick(Qt.Key_Space)
        verify(!RecordViewModel.isScreenDimmed)
        verify(!overlay.visible)
        verify(!overlay.activeFocus)
        compare(RecordViewModel.sessionStateName, "recording")
    }
}
}
