import QtQuick
import QtTest
import Dormivox
import DormivoxTest

// The first-launch pages as a person meets them: paging by button, swipe and keyboard, the body
// data fields and their BMI, the permissions and the completion.
Item {
    id: stage
    width: 390
    height: 844

TestCase {
    id: test
    name: "Onboarding"
    when: windowShown

    Component { id: onboardingView; OnboardingView { width: 390; height: 844 } }

    function init() {
        TestHooks.resetSettings()
        AppSettings.hasCompletedOnboarding = false
    }

    function findByName(root, name) {
        if (!root)
            return null
        if (root.objectName === name)
            return root
        const kids = root.children || []
        for (let i = 0; i < kids.length; ++i) {
            const found = findByName(kids[i], name)
            if (found)
                return found
        }
        if (root.contentItem && root.contentItem !== root)
            return findByName(root.contentItem, name)
        return null
    }

    function textsOf(root, out) {
        if (root.text !== undefined && typeof root.text === "string" && root.visible)
            out.push(root.text)
        const kids = root.children || []
        for (let i = 0; i < kids.length; ++i)
            textsOf(kids[i], out)
        return out
    }

    function open() {
        const view = createTemporaryObject(onboardingView, stage)
        waitForRendering(view)
        return view
    }

    function pageItem(view, index) {
        return findByName(view, "onboardingPages").itemAt(index)
    }

    function settle(view) {
        const pages = findByName(view, "onboardingPages")
        tryVerify(() => !pages.contentItem.moving && !pages.contentItem.flicking)
        wait(350) // the page change animation
    }

    function typeInto(field, text) {
        mouseClick(field)
        verify(field.activeFocus)
        keyClick(Qt.Key_End)
        for (const ch of text)
            keyClick(ch)
    }

    function goTo(view, page) {
        while (view.currentPage < page) {
            const before = view.currentPage
            keyClick(Qt.Key_Right)
            tryCompare(view, "currentPage", before + 1)
        }
        settle(view)
    }

    function test_buttonsStepThroughTheFivePages() {
        AppSettings.appLanguage = "en"
        const view = open()
        compare(view.pageCount, 5)
        const steps = [
            { button: "nextButton0", text: "Next" },
            { button: "nextButton1", text: "Next" },
            { button: "allowButton", text: "Allow" },
            { button: "bodyDataButton", text: "Skip" }
        ]
        for (let i = 0; i < steps.length; ++i) {
            compare(view.currentPage, i)
            const button = findByName(pageItem(view, i), steps[i].button)
            compare(button.text, steps[i].text)
            compare(TestHooks.unnamedControls(pageItem(view, i)), [], "page " + i)
            mouseClick(button)
            tryCompare(view, "currentPage", i + 1)
            settle(view)
            verify(!AppSettings.hasCompletedOnboarding)
        }
        compare(TestHooks.unnamedControls(pageItem(view, 4)), [], "page 4")
        mouseClick(findByName(pageItem(view, 4), "getStartedButton"))
        verify(AppSettings.hasCompletedOnboarding)
    }

    function test_everyTextFollowsTheLanguage_data() {
        return [
            { tag: "en", language: "en", page: 0, texts: ["Dormivox", "Snoring and breathing monitoring during sleep", "Trends and correlations", "Next"] },
            { tag: "ru", language: "ru", page: 0, texts: ["Дормивокс", "Мониторинг храпа и дыхания во сне", "Тренды и корреляции", "Далее"] },
            { tag: "ru steps", language: "ru", page: 1, texts: ["Как это работает", "Нажмите «Начать запись» перед сном", "4"] },
            { tag: "en permissions", language: "en", page: 2, texts: ["Permissions", "Apple Health (optional)", "For alarm and reminders", "Allow"] },
            { tag: "ru body", language: "ru", page: 3, texts: ["Ваши данные", "Рост", "Вес", "Пропустить"] },
            { tag: "en disclaimer", language: "en", page: 4, texts: ["Important", "If you have symptoms of a sleep disorder, consult a doctor.", "Get Started"] }
        ]
    }
    function test_everyTextFollowsTheLanguage(data) {
        AppSettings.appLanguage = data.language === "en" ? "ru" : "en"
        const view = open()
        AppSettings.appLanguage = data.language
        const shown = textsOf(pageItem(view, data.page), [])
        for (const text of data.texts)
            verify(shown.indexOf(text) >= 0, text + " in " + JSON.stringify(shown))
    }

    function test_commaIsAPointAndTheNumberIsStoredAtOnce() {
        const view = open()
        goTo(view, 3)
        const height = findByName(pageItem(view, 3), "heightField")
        typeInto(height, "172,5")
        compare(height.text, "172.5")
        compare(AppSettings.userHeight, 172.5)
        typeInto(height, "x")
        compare(height.text, "172.5x")
        compare(AppSettings.userHeight, 172.5, "letters store nothing; the earlier value stays")
        height.text = "abc"
        compare(AppSettings.userHeight, 172.5)
    }

    function test_skipUntilBothHeightAndWeightAreAboveZero() {
        AppSettings.appLanguage = "en"
        const view = open()
        goTo(view, 3)
        const page = pageItem(view, 3)
        const button = findByName(page, "bodyDataButton")
        compare(button.text, "Skip")
        typeInto(findByName(page, "heightField"), "180")
        compare(button.text, "Skip")
        const weight = findByName(page, "weightField")
        typeInto(weight, "0")
        compare(button.text, "Skip")
        weight.text = ""
        typeInto(weight, "81")
        compare(button.text, "Continue")
        mouseClick(button)
        tryCompare(view, "currentPage", 4)
        verify(!weight.activeFocus, "the button clears the keyboard focus")
    }

    function test_bmiBlock_data() {
        return [
            { tag: "overweight", weight: "81", value: "BMI: 25.0", category: "Overweight", color: "orange", risk: true },
            { tag: "normal", weight: "80", value: "BMI: 24.7", category: "Normal", color: "green", risk: false }
        ]
    }
    function test_bmiBlock(data) {
        AppSettings.appLanguage = "en"
        const view = open()
        goTo(view, 3)
        const page = pageItem(view, 3)
        verify(!findByName(page, "bmiBlock").visible)
        typeInto(findByName(page, "heightField"), "180")
        verify(!findByName(page, "bmiBlock").visible)
        typeInto(findByName(page, "weightField"), data.weight)
        verify(findByName(page, "bmiBlock").visible)
        const value = findByName(page, "bmiValue")
        compare(value.text, data.value)
        compare(findByName(page, "bmiCategory").text, data.category)
        verify(Qt.colorEqual(value.color, Theme.systemColor(data.color)))
        compare(findByName(page, "bmiRisk").visible, data.risk)
        AppSettings.appLanguage = "ru"
        verify(value.text.startsWith("ИМТ: "))
    }

    function test_swipingPastThePermissionsAsksNothing() {
        const asked = Permissions.requestCount
        const view = open()
        const pages = findByName(view, "onboardingPages")
        for (let i = 1; i <= 3; ++i) {
            mouseDrag(pages, pages.width * 0.8, pages.height / 3, -pages.width * 0.6, 0)
            tryCompare(view, "currentPage", i)
            settle(view)
        }
        compare(Permissions.requestCount, asked)
        mouseDrag(pages, pages.width * 0.2, pages.height / 3, pages.width * 0.6, 0)
        tryCompare(view, "currentPage", 2)
        settle(view)
        mouseClick(findByName(pageItem(view, 2), "allowButton"))
        compare(Permissions.requestCount, asked + 1)
        tryCompare(view, "currentPage", 3)
        tryVerify(() => Permissions.notificationsGranted !== undefined, 5000)
        verify(Permissions.microphoneAvailable !== undefined)
    }

    function test_completionOnlyFromTheLastPage() {
        const view = open()
        const getStarted = findByName(pageItem(view, 4), "getStartedButton")
        // The last page's button lies outside the view until its page is shown.
        for (let page = 0; page < 4; ++page) {
            compare(view.currentPage, page)
            const at = getStarted.mapToItem(view, getStarted.width / 2, getStarted.height / 2)
            verify(at.x < 0 || at.x > view.width, "page " + page)
            keyClick(Qt.Key_Right)
            tryCompare(view, "currentPage", page + 1)
            settle(view)
        }
        keyClick(Qt.Key_Right)
        compare(view.currentPage, 4)
        verify(!AppSettings.hasCompletedOnboarding)
        keyClick(Qt.Key_Return)
        verify(AppSettings.hasCompletedOnboarding)
    }

    function test_pageIndicatorShowsAndPicksThePage() {
        const view = open()
        const indicator = findByName(view, "pageIndicator")
        verify(indicator.visible)
        compare(indicator.count, 5)
        compare(indicator.currentIndex, 0)
        keyClick(Qt.Key_Right)
        tryCompare(indicator, "currentIndex", 1)
        const dot = indicator.contentItem.children[4]
        mouseClick(dot)
        tryCompare(view, "currentPage", 4)
        compare(indicator.currentIndex, 4)
    }
}
}
