import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material as Material
import QtTest
import Dormivox
import DormivoxTest
import "TestUtil.js" as Util

// The settings tab as a person uses it: body figures, storage against its limit, the clean-up,
// reminder, health, language, the stepper, import and the way to the two maintenance screens.
Item {
    id: stage
    width: 390
    height: 844

TestCase {
    id: test
    name: "Settings"
    when: windowShown

    Component { id: settingsScreen; SettingsScreen { width: 390; height: 844 } }
    // The app's style, named here so the test does not depend on the style the test program sets.
    Component { id: materialSwitch; Material.Switch { id: sw; FlatSwitchHandle { control: sw } } }

    function init() {
        TestHooks.resetSettings()
        TestHooks.removeAllNights()
        TestHooks.removeAudioRoot()
        TestHooks.setHealthStore("")
        TestHooks.clearNotifications()
        AppSettings.storageLimitMB = 2048
        AppSettings.reminderEnabled = false
        AppSettings.healthKitEnabled = false
        AppSettings.appLanguage = "en"
    }

    function open() {
        const screen = createTemporaryObject(settingsScreen, stage)
        waitForRendering(screen)
        return screen
    }
    function find(screen, name) {
        const found = Util.findByName(screen, name)
        verify(found !== null, "no " + name)
        return found
    }
    // Brings a control into the form's view before it is clicked.
    function reveal(screen, item) {
        const form = find(screen, "settingsForm")
        const y = item.mapToItem(form.contentItem, 0, 0).y
        form.contentY = Math.max(0, Math.min(y - 100, form.contentHeight - form.height))
        waitForRendering(screen)
    }
    function click(screen, name) {
        const item = find(screen, name)
        reveal(screen, item)
        mouseClick(item)
        return item
    }
    function typeInto(screen, name, text) {
        const field = find(screen, name)
        reveal(screen, field)
        mouseClick(field)
        field.selectAll()
        for (const ch of text)
            keyClick(ch)
    }

    function test_storage_data() {
        return [
            { tag: "1950 of 2048", used: 1950, limit: 2048, text: "1.90 GB", bar: true, orange: true, warning: true },
            { tag: "1500 of 2048", used: 1500, limit: 2048, text: "1.46 GB", bar: true, orange: false, warning: false },
            { tag: "1950 unlimited", used: 1950, limit: 0, text: "1.90 GB", bar: false, orange: true, warning: false }
        ]
    }
    function test_storage(data) {
        TestHooks.writeLargeAudioFile("ABCDEF01-0000-4000-8000-000000000000", data.used)
        AppSettings.storageLimitMB = data.limit
        const screen = open()
        tryCompare(find(screen, "storageUsedValue"), "text", data.text)
        const bar = find(screen, "storageBar")
        compare(bar.visible, data.bar)
        if (data.bar)
            verify(Util.sameColor(bar.tint, data.orange ? Theme.systemColor("orange") : Theme.accent))
        compare(find(screen, "storageWarning").visible, data.warning)
    }

    function test_limitPickerListsRussianUnitsAndWritesAtOnce() {
        const screen = open()
        const box = find(screen, "storageLimitBox")
        const labels = []
        for (let i = 0; i < box.count; ++i)
            labels.push(box.textAt(i))
        compare(labels, ["500 МБ", "1 ГБ", "2 ГБ", "3 ГБ", "4 ГБ", "5 ГБ", "Unlimited"])
        reveal(screen, box)
        box.forceActiveFocus()
        for (let i = 0; i < 4; ++i)
            keyClick(Qt.Key_Down)
        compare(AppSettings.storageLimitMB, 0)
        verify(!find(screen, "storageBar").visible)
    }

    function test_bmi_data() {
        return [
            { tag: "180 cm 81 kg", weight: "81", bmi: "25.0", color: "orange", warning: true, category: "— Overweight" },
            { tag: "180 cm 80 kg", weight: "80", bmi: "24.7", color: "green", warning: false, category: "— Normal" }
        ]
    }
    function test_bmi(data) {
        const screen = open()
        verify(!find(screen, "bmiRow").visible, "no BMI without body figures")
        typeInto(screen, "heightField", "180")
        typeInto(screen, "weightField", data.weight)
        compare(AppSettings.userHeight, 180)
        compare(AppSettings.userWeight, Number(data.weight))
        const value = find(screen, "bmiValue")
        compare(value.text, data.bmi)
        verify(Util.sameColor(value.color, Theme.systemColor(data.color)))
        compare(find(screen, "bmiCategory").text, data.category)
        compare(find(screen, "overweightWarning").visible, data.warning)
    }

    // A stored figure shows whole, as stored (a restored backup may hold 61.375), not rounded.
    function test_bodyFieldsShowTheStoredNumber() {
        AppSettings.userWeight = 61.375
        AppSettings.userHeight = 180
        const screen = open()
        compare(find(screen, "weightField").text, "61.375")
        compare(find(screen, "heightField").text, "180")
        AppSettings.userWeight = 72.5
        compare(find(screen, "weightField").text, "72.5")
    }

    function test_languageSwitchRelabelsEverySection() {
        const screen = open()
        const sections = [["body", "BODY", "ТЕЛО"], ["recording", "RECORDING", "ЗАПИСЬ"],
                          ["sensitivity", "SENSITIVITY", "ЧУВСТВИТЕЛЬНОСТЬ"],
                          ["screen", "SCREEN DURING RECORDING", "ЭКРАН ПРИ ЗАПИСИ"],
                          ["storage", "STORAGE", "ХРАНИЛИЩЕ"], ["reminder", "REMINDERS", "НАПОМИНАНИЯ"],
                          ["health", "APPLE HEALTH", "APPLE HEALTH"],
                          ["appearance", "APPEARANCE", "ВНЕШНИЙ ВИД"],
                          ["skin", "COLOR SCHEME", "ЦВЕТОВАЯ СХЕМА"],
                          ["warnings", "WARNINGS", "ПРЕДУПРЕЖДЕНИЯ"], ["data", "DATA", "ДАННЫЕ"],
                          ["about", "ABOUT", "О ПРИЛОЖЕНИИ"]]
        const box = find(screen, "languageBox")
        reveal(screen, box)
        box.forceActiveFocus()
        keyClick(Qt.Key_Up) // English is second: up picks Русский
        compare(AppSettings.appLanguage, "ru")
        for (const s of sections)
            compare(find(screen, s[0] + "SectionHeader").text, s[2])
        compare(find(screen, "screenTitle").text, "Настройки")
        compare(find(screen, "sensitivityLevelValue").text, "Средняя")
        compare(find(screen, "dimDelayText").text, "Гашение экрана: 10 сек")
        keyClick(Qt.Key_Down)
        compare(AppSettings.appLanguage, "en")
        for (const s of sections)
            compare(find(screen, s[0] + "SectionHeader").text, s[1])
        compare(find(screen, "sensitivityLevelValue").text, "Medium")
        compare(find(screen, "recordingModeBox").displayText, "Snore episodes")
    }

    function test_dimStepperStepsBy5Within5To60() {
        AppSettings.screenDimDelay = 55
        const screen = open()
        click(screen, "dimDelayPlus")
        compare(AppSettings.screenDimDelay, 60)
        compare(find(screen, "dimDelayText").text, "Screen dim delay: 60 sec")
        verify(!find(screen, "dimDelayPlus").enabled)
        click(screen, "dimDelayMinus")
        compare(AppSettings.screenDimDelay, 55)
    }

    function test_reminderSchedulesAndRemoves() {
        const screen = open()
        verify(!find(screen, "reminderTime").visible)
        click(screen, "reminderSwitch")
        verify(AppSettings.reminderEnabled)
        compare(TestHooks.pendingNotifications(), ["sleep_reminder@22:0"])
        const hour = find(screen, "reminderHour")
        verify(hour.visible)
        reveal(screen, hour)
        hour.forceActiveFocus()
        keyClick(Qt.Key_Up)
        compare(AppSettings.reminderHour, 23)
        compare(TestHooks.pendingNotifications(), ["sleep_reminder@23:0"])
        click(screen, "reminderSwitch")
        verify(!AppSettings.reminderEnabled)
        compare(TestHooks.pendingNotifications(), [])
    }

    // The handle is what tells on from off. The software renderer (no GPU, and these tests)
    // cannot draw the shadow Material gives it, and without FlatSwitchHandle drew no handle at all.
    function test_switchHandleIsDrawn_data() {
        return [ { tag: "off", on: false }, { tag: "on", on: true } ]
    }
    function test_switchHandleIsDrawn(data) {
        const toggle = createTemporaryObject(materialSwitch, stage, { checked: data.on })
        waitForRendering(toggle)
        const handle = toggle.indicator.handle
        const centre = handle.mapToItem(toggle, handle.width / 2, handle.height / 2)
        const seen = grabImage(toggle).pixel(Math.round(centre.x), Math.round(centre.y))
        const near = (a, b) => Math.abs(a - b) < 0.05
        verify(near(seen.r, handle.color.r) && near(seen.g, handle.color.g) && near(seen.b, handle.color.b),
               "no handle: " + seen + " where it should be " + handle.color)
    }

    function test_health_data() {
        return [
            { tag: "no health data", store: "", shown: false, enabled: false, alert: false },
            { tag: "granted", store: "grant", shown: true, enabled: true, alert: false },
            { tag: "refused", store: "refuse", shown: true, enabled: false, alert: true }
        ]
    }
    function test_health(data) {
        TestHooks.setHealthStore(data.store)
        const screen = open()
        compare(find(screen, "healthUnavailable").visible, !data.shown)
        compare(find(screen, "health").visible, data.shown)
        if (!data.shown) {
            compare(find(screen, "healthUnavailableText").text, "Apple Health is not available on this device")
            return
        }
        const toggle = click(screen, "healthSwitch")
        compare(AppSettings.healthKitEnabled, data.enabled)
        compare(toggle.checked, data.enabled)
        compare(find(screen, "healthSynced").visible, data.enabled)
        compare(screen.healthAlert.visible, data.alert)
        if (data.alert)
            compare(screen.healthAlert.message, "Apple Health access not granted. Open Settings → Health → Data Access → Dormivox and enable permissions.")
    }

    function test_deleteOldAudio_data() {
        return [ { tag: "three nights", nights: 3 }, { tag: "one night", nights: 1 } ]
    }
    function test_deleteOldAudio(data) {
        const ids = []
        for (let i = data.nights - 1; i >= 0; --i)
            ids.push(TestHooks.addNightWithClips(i, 2)) // oldest first
        const screen = open()
        click(screen, "deleteOldAudioButton")
        verify(screen.deleteConfirm.opened || screen.deleteConfirm.visible)
        compare(screen.deleteConfirm.title, "Delete old audio?")
        mouseClick(Util.findByName(screen.deleteConfirm.footer, "deleteConfirmDelete"))
        compare(TestHooks.storedNightCount(), data.nights, "night records stay")
        const kept = i => data.nights > 1 && i === ids.length - 1
        for (let i = 0; i < ids.length; ++i)
            compare(TestHooks.clipRecordCount(ids[i]), kept(i) ? 2 : 0, "clip records of night " + i)
        // The files go on a worker, the old nights' folders one by one.
        for (let i = 0; i < ids.length; ++i)
            if (!kept(i))
                tryVerify(() => !TestHooks.audioFileExists(ids[i], "clip_0.m4a"), 5000,
                          "protected clip of night " + i)
        verify(TestHooks.audioFileExists(ids[ids.length - 1], "clip_0.m4a") === kept(ids.length - 1),
               "the newest night's clip")
        if (data.nights === 1)
            tryCompare(find(screen, "storageUsedValue"), "text", "0.0 MB")
    }

    function requireExports() {
        if (typeof Exports === "undefined")
            skip("the export facade is not in this build")
    }

    function test_importOfNonJsonFails() {
        requireExports()
        TestHooks.writeAudioFile("notes", "backup.json", "this is not JSON")
        const screen = open()
        screen.importFile("file://" + TestHooks.audioRoot() + "/notes/backup.json")
        tryVerify(() => screen.importAlert.visible)
        compare(screen.importAlert.title, "Import error")
        verify(!screen.importAlert.succeeded)
    }

    function test_importOfValidBackupSucceeds() {
        requireExports()
        TestHooks.addNightWithClips(0, 0)
        const backup = Exports.backup()
        verify(backup !== "")
        TestHooks.removeAllNights()
        const screen = open()
        screen.importFile("file://" + backup)
        verify(!find(screen, "importBackupButton").enabled, "one import at a time")
        tryVerify(() => screen.importAlert.visible)
        compare(screen.importAlert.title, "Import successful")
        verify(screen.importAlert.succeeded)
        compare(TestHooks.storedNightCount(), 1)
    }

    function test_aboutNamesTheProjectAndTheSystem() {
        const screen = open()
        compare(find(screen, "versionValue").text, "1.0.1")
        verify(find(screen, "systemValue").text !== "")
        verify(find(screen, "developerLink").text.indexOf("The Dormivox project") >= 0)
    }

    function test_dataSectionOpensAudioFilesAndLogs() {
        const screen = open()
        click(screen, "audioFilesLink")
        tryCompare(screen.stack, "busy", false)
        compare(screen.stack.currentItem.objectName, "audioFilesView")
        compare(find(screen.stack.currentItem, "pageTitle").text, "Audio files")
        mouseClick(find(screen.stack.currentItem, "backButton"))
        tryCompare(screen.stack, "depth", 1)
        tryCompare(screen.stack, "busy", false)
        click(screen, "logsLink")
        tryVerify(() => screen.stack.currentItem && screen.stack.currentItem.objectName === "logViewerView")
    }
}
}
