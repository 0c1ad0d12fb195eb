import QtQuick
import QtTest
import Dormivox
import DormivoxTest

// The window as a person meets it: splash, onboarding gate, tabs, language, theme, skin, banner
// and the dimmed night.
Item {
    id: stage
    width: 390
    height: 844

TestCase {
    id: test
    name: "Shell"
    when: windowShown

    Component { id: mainWindow; Main {} }
    Component { id: contentView; ContentView { width: 390; height: 800 } }
    Component { id: banner; Column { width: 300; DisclaimerBanner { width: 300 } Rectangle { objectName: "after"; width: 10; height: 10 } } }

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
        if (root.contentItem && root.contentItem !== root)
            return findByName(root.contentItem, name)
        return null
    }

    // Within one 8-bit step: text colours are stored with 8 bits per channel.
    function sameColor(a, b) {
        const x = Qt.color(a), y = Qt.color(b)
        return Math.abs(x.r - y.r) < 0.004 && Math.abs(x.g - y.g) < 0.004
                && Math.abs(x.b - y.b) < 0.004 && Math.abs(x.a - y.a) < 0.004
    }

    function test_launch_data() {
        return [
            { tag: "first launch", completed: false, shown: "onboardingView" },
            { tag: "later launch", completed: true, shown: "tabBar" }
        ]
    }
    function test_launch(data) {
        AppSettings.hasCompletedOnboarding = data.completed
        const window = createTemporaryObject(mainWindow, stage)
        verify(findByName(window.contentItem, "splashScreen").visible)
        compare(window.content, null)
        tryVerify(() => window.content !== null, 4000)
        const shown = findByName(window.content, data.shown)
        verify(shown !== null)
        tryVerify(() => shown.visible, 1000)
        verify(!findByName(window.contentItem, "splashScreen").visible)
        // The style would put button texts in capitals; the window keeps them as written.
        const button = findByName(window.content, data.completed ? "startButton" : "getStartedButton")
        verify(button !== null)
        compare(button.font.capitalization, Font.MixedCase)
    }

    function test_onboardingCompletionShowsTabs() {
        AppSettings.hasCompletedOnboarding = false
        const content = createTemporaryObject(contentView, stage)
        const tabs = findByName(content, "tabs")
        verify(!tabs.visible)
        const button = findByName(content, "getStartedButton")
        verify(button !== null)
        AppSettings.hasCompletedOnboarding = true
        verify(tabs.visible)
    }

    function test_tabsFollowLanguageAtOnce() {
        const content = createTemporaryObject(contentView, stage)
        const expected = [["Record", "Запись"], ["History", "История"], ["Trends", "Тренды"],
                          ["Learn", "Узнать"], ["Settings", "Настройки"]]
        for (const lang of ["en", "ru", "de", "en"]) {
            AppSettings.appLanguage = lang
            for (let i = 0; i < expected.length; ++i)
                compare(findByName(content, "tabLabel_" + i).text, expected[i][lang === "en" ? 0 : 1])
        }
    }

    function test_tabClickShowsItsScreen() {
        const content = createTemporaryObject(contentView, stage)
        waitForRendering(content)
        mouseClick(findByName(content, "tab_2"))
        compare(content.currentTab, 2)
        tryVerify(() => content.screen(2) !== null && content.screen(2).visible)
        AppSettings.appLanguage = "en"
        compare(findByName(content.screen(2), "screenTitle").text, "Trends")
    }

    function test_theme_data() {
        return [
            { tag: "Light on a dark desktop", theme: "Light", systemDark: true, dark: false },
            { tag: "System light", theme: "System", systemDark: false, dark: false },
            { tag: "System dark", theme: "System", systemDark: true, dark: true },
            { tag: "Dark", theme: "Dark", systemDark: false, dark: true },
            { tag: "unknown value", theme: "dark", systemDark: false, dark: true }
        ]
    }
    function test_theme(data) {
        Theme.systemDark = data.systemDark
        AppSettings.appTheme = data.theme
        const content = createTemporaryObject(contentView, stage)
        const background = findByName(content.screen(0), "skinBackground")
        compare(Qt.colorEqual(background.color, data.dark ? "black" : "white"), true)
        Theme.systemDark = false
    }

    function test_skin_data() {
        return [
            { tag: "Dreamy Sky", skin: "Dreamy Sky", picture: true, accent: Qt.rgba(0.55, 0.75, 0.95, 1) },
            { tag: "unknown", skin: "../../etc", picture: true, accent: Qt.rgba(0.55, 0.75, 0.95, 1) },
            { tag: "Sunset", skin: "Sunset", picture: false, accent: Qt.rgba(1.0, 0.45, 0.2, 1) }
        ]
    }
    function test_skin(data) {
        const content = createTemporaryObject(contentView, stage)
        AppSettings.colorSkin = data.skin
        const screen = content.screen(0)
        compare(findByName(screen, "skinPicture").visible, data.picture)
        compare(findByName(screen, "skinGradient").visible, !data.picture)
        verify(sameColor(Theme.accent, data.accent))
        const label = findByName(content, "tabLabel_0")
        verify(sameColor(label.color, data.accent), "selected tab tinted with the skin accent")
    }

    function settingsBanner(content) {
        content.showTab(4)
        return findByName(content.screen(4), "disclaimerBanner")
    }
    function learnBanner(content) {
        content.showTab(3)
        return findByName(findByName(content.screen(3), "learnList"), "disclaimerBanner")
    }
    function articleBanner(content) {
        content.showTab(3)
        const sheet = content.screen(3).articleSheet
        sheet.show(LearnContent.articles[3])
        return findByName(sheet.contentItem, "disclaimerBanner")
    }
    function gaugeBanner(content) {
        const sheet = openNight(content)
        return findByName(findByName(sheet.contentItem, "breathFlowGauge"), "disclaimerBanner")
    }
    // The settings' about section, the learn and article screens and the night's BreathFlow gauge
    // carry the banner while the setting is on, and no trace of it when it is off.
    function test_bannerWhereTheDisclaimerBelongs_data() {
        return [
            { tag: "settings", find: settingsBanner },
            { tag: "learn", find: learnBanner },
            { tag: "article", find: articleBanner },
            { tag: "BreathFlow gauge", find: gaugeBanner }
        ]
    }
    function test_bannerWhereTheDisclaimerBelongs(data) {
        TestHooks.deleteAllNights()
        AppSettings.appLanguage = "en"
        const content = createTemporaryObject(contentView, stage)
        const found = data.find(content)
        verify(found !== null, "no banner")
        verify(found.visible)
        compare(findByName(found, "disclaimerText").text,
                "Not a medical diagnosis. Consult a doctor if you have symptoms.")
        const holder = found.parent
        verify(found.width > 0 && found.width <= holder.width, "the banner fits its screen")
        waitForRendering(holder)
        const height = holder.height, own = found.height
        verify(own > 0)
        AppSettings.disclaimerEnabled = false
        verify(!found.visible)
        tryVerify(() => holder.height <= height - own, 1000, "the banner left a gap")
    }

    function test_bannerOffLeavesNoGap() {
        const column = createTemporaryObject(banner, stage)
        const after = findByName(column, "after")
        AppSettings.appLanguage = "en"
        compare(findByName(column, "disclaimerText").text,
                "Not a medical diagnosis. Consult a doctor if you have symptoms.")
        tryVerify(() => after.y > 0)
        AppSettings.disclaimerEnabled = false
        tryCompare(after, "y", 0)
    }

    function openArticle(content) {
        content.showTab(3)
        const sheet = content.screen(3).articleSheet
        sheet.show(LearnContent.articles[0])
        return sheet
    }
    function openNight(content) {
        const id = TestHooks.insertNight(1, 7, 10, 95)
        content.showTab(1)
        content.screen(1).openNight(id)
        return findByName(content.screen(1), "nightDetailSheet")
    }
    function isBlack(image, x, y) {
        const c = Qt.color(image.pixel(x, y))
        return c.r < 0.01 && c.g < 0.01 && c.b < 0.01
    }
    // Sheets live in the window's overlay: the dimmed night darkens them too, and its tap or key
    // wakes the screen without reaching or closing the sheet below.
    function test_dimmedNightCoversOpenSheets_data() {
        return [
            { tag: "article sheet, tap", open: openArticle, key: false },
            { tag: "article sheet, Escape", open: openArticle, key: true },
            { tag: "night sheet, tap", open: openNight, key: false },
            { tag: "night sheet, Escape", open: openNight, key: true }
        ]
    }
    function test_dimmedNightCoversOpenSheets(data) {
        TestHooks.deleteAllNights()
        const content = createTemporaryObject(contentView, stage)
        waitForRendering(content)
        const sheet = data.open(content)
        tryVerify(() => sheet.opened)
        const x = sheet.x + sheet.width / 2, y = sheet.y + sheet.height / 2
        verify(!isBlack(grabImage(content), x, y), "the sheet is lit")
        RecordViewModel.startSession()
        TestHooks.advanceClock(4)
        TestHooks.advanceClock(AppSettings.screenDimDelay + 1)
        verify(RecordViewModel.isScreenDimmed)
        waitForRendering(content)
        verify(isBlack(grabImage(content), x, y), "the sheet shows through the dimmed screen")
        if (data.key)
            keyClick(Qt.Key_Escape)
        else
            mouseClick(content, x, y)
        verify(!RecordViewModel.isScreenDimmed)
        verify(sheet.opened, "the wake reached the sheet")
        waitForRendering(content)
        verify(!isBlack(grabImage(content), x, y))
        compare(RecordViewModel.sessionStateName, "recording")
    }

    function test_tapOnDimmedNightWakesWithoutStopping() {
        const content = createTemporaryObject(contentView, stage)
        const overlay = findByName(content, "dimOverlay")
        verify(!overlay.visible, "no overlay while not dimmed")
        RecordViewModel.startSession()
        TestHooks.advanceClock(4)
        compare(RecordViewModel.sessionStateName, "recording")
        TestHooks.advanceClock(AppSettings.screenDimDelay + 1)
        verify(RecordViewModel.isScreenDimmed)
        verify(overlay.visible)
        mouseClick(overlay.contentItem)
        verify(!RecordViewModel.isScreenDimmed)
        verify(!overlay.visible, "the overlay is absent while the screen is lit")
        compare(RecordViewModel.sessionStateName, "recording")
    }
}
}
