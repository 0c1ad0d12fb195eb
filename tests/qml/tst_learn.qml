import QtQuick
import QtQuick.Controls
import QtTest
import Dormivox
import DormivoxTest
import "TestUtil.js" as Util

// The learn tab: cards in the current language, the article sheet that keeps its language.
Item {
    id: stage
    width: 390
    height: 844

TestCase {
    id: test
    name: "Learn"
    when: windowShown

    Component { id: learnScreen; LearnScreen { width: 390; height: 844 } }

    readonly property var ids: ["what_is_snoring", "sleep_apnea", "snore_score", "breathflow",
                                "sleep_quality", "sleep_hygiene", "positional_therapy"]

    function init() {
        TestHooks.resetSettings()
    }
    function find(root, name) {
        const found = Util.findByName(root, name)
        verify(found !== null, "no " + name)
        return found
    }
    function titleOf(screen, id) { return find(find(screen, "articleCard_" + id), "articleTitle").text }

    function test_languageSwitchRedrawsEveryCard() {
        AppSettings.appLanguage = "ru"
        const screen = createTemporaryObject(learnScreen, stage)
        compare(find(screen, "screenTitle").text, "Узнать больше")
        compare(titleOf(screen, "what_is_snoring"), "Что такое храп?")
        compare(find(screen, "remediesHeader").text, "Средства от храпа")
        compare(find(find(screen, "remedyCard_r_cpap"), "remedyTitle").text, "CPAP-терапия")
        AppSettings.appLanguage = "en"
        compare(find(screen, "screenTitle").text, "Learn More")
        for (const id of ids)
            verify(Util.findByName(screen, "articleCard_" + id) !== null, id + " kept its identifier")
        compare(titleOf(screen, "what_is_snoring"), "What is Snoring?")
        compare(titleOf(screen, "positional_therapy"), "Positional Therapy")
        compare(find(screen, "remediesHeader").text, "Snoring remedies")
        compare(find(find(screen, "remedyCard_r_humidifier"), "remedyTitle").text, "Humidifier")
        verify(Util.sameColor(find(find(screen, "remedyCard_r_cpap"), "remedyTitle").color,
                              Theme.systemColor("green")))
    }

    function test_openArticleKeepsItsLanguageUntilClosed() {
        AppSettings.appLanguage = "en"
        const screen = createTemporaryObject(learnScreen, stage)
        waitForRendering(screen)
        mouseClick(find(screen, "articleCard_sleep_apnea"))
        const sheet = screen.articleSheet
        tryCompare(sheet, "opened", true)
        const body = find(sheet.contentItem, "articleBody")
        compare(find(sheet.contentItem, "articleSheetTitle").text, "Sleep Apnea")
        verify(body.text.indexOf("43 cm") >= 0)
        AppSettings.appLanguage = "ru"
        compare(find(sheet.contentItem, "articleSheetTitle").text, "Sleep Apnea")
        verify(body.text.startsWith("Obstructive sleep apnea"))
        compare(find(sheet.contentItem, "articleClose").text, "Close")
        tryVerify(() => titleOf(screen, "sleep_apnea") === "Апноэ сна", 1000, "the cards behind it follow")
        mouseClick(find(sheet.contentItem, "articleClose"))
        tryCompare(sheet, "visible", false)
        wait(50) // the cards of the other language are gone for good
        waitForRendering(screen)
        mouseClick(find(screen, "articleCard_sleep_apnea"))
        tryCompare(sheet, "opened", true)
        compare(find(sheet.contentItem, "articleSheetTitle").text, "Апноэ сна")
        keyClick(Qt.Key_Escape)
        tryCompare(sheet, "visible", false)
    }
}
}
