import QtQuick
import QtTest
import Dormivox
import DormivoxTest
import "TestUtil.js" as Util

// The record screen and its sheets, driven as a person would, over the fake capture.
Item {
    id: stage
    width: 390
    height: 844

TestCase {
    id: test
    name: "Record"
    when: windowShown

    Component { id: recordScreen; RecordScreen { width: 390; height: 844 } }
    Component { id: meter; VUMeterView { width: 300 } }
    Component { id: waveform; WaveformView { width: 300; height: 80 } }
    Component { id: swipeButton; SwipeToStopButton {} }
    Component { id: catalogComponent; FactorsCatalog {} }

    function init() {
        TestHooks.resetSettings()
        TestHooks.resetNight()
        AppSettings.appLanguage = "en"
        RecordViewModel.sleepDelay = 0
        RecordViewModel.alarmEnabled = false
    }
    // Open, laid out and drawn: only then are the tiles where a click lands.
    function shown(sheet) {
        tryCompare(sheet, "opened", true)
        waitForRendering(sheet.contentItem)
    }
    function find(root, name) {
        const found = Util.findByName(root, name)
        verify(found !== null, name)
        return found
    }
    function cardValue(screen, card) { return find(screen, card + "Value").text }
    function openScreen() { return createTemporaryObject(recordScreen, stage) }

    function test_meterBarsFollowLevel() {
        const view = createTemporaryObject(meter, stage, { level: 0.5, barCount: 30 })
        for (let i = 0; i < 30; ++i) {
            const bar = find(view, "vuBar_" + i)
            compare(bar.opacity, i <= 15 ? 1 : 0.15, "bar " + i)
            const colour = i < 15 ? "green" : i < 23 ? "yellow" : "red"
            verify(Util.sameColor(bar.color, Theme.systemColor(colour)), "bar " + i)
        }
    }

    function test_waveformBars() {
        const view = createTemporaryObject(waveform, stage, { samples: [0.5], backgroundColor: "black" })
        compare(view.count, 1)
        const bar = view.barRect(0)
        compare(bar.width, 299)
        compare(bar.height, 40)
        compare(bar.y, 20)
        // Drawn where it stands: inside the bar, not above it nor in the point left after it.
        let image = grabImage(view)
        verify(Util.sameColor(image.pixel(150, 40), Theme.systemColor("cyan")))
        verify(Util.sameColor(image.pixel(150, 10), "black"))
        verify(Util.sameColor(image.pixel(299, 40), "black"))
        view.samples = []
        compare(view.count, 0)
        compare(view.barRect(0).width, 0)
        image = grabImage(view)
        verify(Util.sameColor(image.pixel(150, 40), "black"))

        // Full-height bars stop at the rounded corners of their frame.
        const loud = new Array(60).fill(1)
        for (const radius of [0, 12]) {
            const clipped = createTemporaryObject(waveform, stage, { samples: loud, clipRadius: radius })
            image = grabImage(clipped)
            const bar = clipped.barRect(0)
            const corner = Qt.point(bar.x + 1, 1) // inside the first bar, outside a radius of 12
            verify(Util.sameColor(image.pixel(bar.x + bar.width / 2, 40), Theme.systemColor("cyan")))
            compare(Util.sameColor(image.pixel(corner.x, corner.y), Theme.systemColor("cyan")), radius === 0)
            clipped.destroy() // the next one is grabbed where this one stands
            wait(0)
        }
    }

    function test_swipeFromTheKeyboard() {
        const swipe = createTemporaryObject(swipeButton, stage)
        const stops = createTemporaryObject(signalSpyComponent, stage, { target: swipe, signalName: "stop" })
        swipe.forceActiveFocus()
        for (let i = 0; i < 3; ++i)
            keyClick(Qt.Key_Right)
        keyClick(Qt.Key_Left)
        compare(swipe.offset, swipe.travel / 2)
        swipe.focus = false // leaving it springs the thumb back
        tryCompare(swipe, "offset", 0)
        swipe.forceActiveFocus()
        for (let i = 0; i < 3; ++i)
            keyClick(Qt.Key_Right)
        wait(500)
        compare(stops.count, 0, "three quarters by the keyboard do not stop")
        keyClick(Qt.Key_Right)
        tryCompare(stops, "count", 1)
    }

    function test_swipeThreshold_data() {
        return [ { tag: "161 springs back", distance: 161, stops: false },
                 { tag: "162 stops", distance: 162, stops: true } ]
    }
    function test_swipeThreshold(data) {
        const swipe = createTemporaryObject(swipeButton, stage)
        const stops = createTemporaryObject(signalSpyComponent, stage, { target: swipe, signalName: "stop" })
        compare(swipe.travel, 216)
        // From the thumb's centre; positions are taken on the track, which does not move.
        mouseDrag(swipe, 32, 32, data.distance, 0)
        if (data.stops) {
            tryCompare(swipe, "offset", 216, 1000)
            compare(stops.count, 0)
            stops.wait(1000)
            compare(swipe.offset, 0)
        } else {
            tryCompare(swipe, "offset", 0, 1000)
            wait(500)
            compare(stops.count, 0)
        }
    }
    Component { id: signalSpyComponent; SignalSpy {} }

    function test_factorsPickerCountsIntoTheCard() {
        const screen = openScreen()
        compare(cardValue(screen, "factorsCard"), "0 selected")
        mouseClick(find(screen, "factorsCard"))
        const sheet = screen.factorsSheet
        shown(sheet)
        compare(TestHooks.unnamedControls(sheet.contentItem), [], "every control is named for a screen reader")
        for (const name of ["factorTile_alcohol", "factorTile_stress", "remedyTile_nasal_strip"])
            mouseClick(find(sheet.contentItem, name))
        compare(cardValue(screen, "factorsCard"), "3 selected")
        const tile = find(sheet.contentItem, "factorTile_alcohol")
        verify(Util.sameColor(find(tile, "factorTile_alcoholBackground").color, Theme.systemColor("orange")))
        verify(Util.sameColor(find(tile, "factorTile_alcoholLabel").color, "white"))
        mouseClick(tile)
        compare(cardValue(screen, "factorsCard"), "2 selected")
        verify(Util.sameColor(find(tile, "factorTile_alcoholLabel").color, Theme.text))
        AppSettings.appLanguage = "ru"
        compare(cardValue(screen, "factorsCard"), "2 выбрано")
        compare(find(sheet.contentItem, "factorTile_alcoholLabel").text, "Алкоголь")
    }

    // Every symbol a custom item can take is drawn, each by a glyph of its own.
    function test_customItemSymbolsAreDistinct() {
        const icons = createTemporaryObject(catalogComponent, stage).availableIcons
        const codes = icons.map(name => Icons.code(name))
        for (let i = 0; i < icons.length; ++i) {
            verify(Icons.has(icons[i]), icons[i])
            compare(codes.indexOf(codes[i]), i, icons[i] + " draws the glyph of " + icons[codes.indexOf(codes[i])])
        }
    }

    function test_customItemKeptAsTypedAndNotTicked() {
        const screen = openScreen()
        screen.factorsSheet.open()
        shown(screen.factorsSheet)
        const body = find(screen.factorsSheet.contentItem, "sheetBody")
        body.contentY = body.contentHeight - body.height // the add tile ends the list
        mouseClick(find(screen.factorsSheet.contentItem, "remedyAddTile"))
        const add = screen.factorsSheet.addSheet
        shown(add)
        compare(TestHooks.unnamedControls(add.contentItem), [])
        compare(find(add.contentItem, "sheetTitle").text, "New remedy")
        const save = find(add.contentItem, "sheetConfirm")
        verify(!save.enabled)
        mouseClick(find(add.contentItem, "customItemName"))
        keyClick(Qt.Key_Space)
        verify(save.enabled)
        keyClick(Qt.Key_T); keyClick(Qt.Key_E); keyClick(Qt.Key_A); keyClick(Qt.Key_Space)
        mouseClick(find(add.contentItem, "iconTile_cup.and.saucer.fill"))
        mouseClick(save)
        tryCompare(add, "opened", false)
        const tiles = screen.factorsSheet.contentItem
        tryVerify(() => {
            const labels = []
            collectLabels(tiles, labels)
            return labels.indexOf(" tea ") >= 0
        }, 1000)
        compare(RecordViewModel.selectedRemedyIDs.length, 0)
    }
    // Markup in a custom name is text: the tile draws every character as typed.
    function test_customNameIsDrawnAsTyped() {
        const name = "<i>Tea</i>"
        catalog.addCustom(true, name, "cup.and.saucer.fill")
        const screen = openScreen()
        screen.factorsSheet.open()
        shown(screen.factorsSheet)
        const labels = []
        collectLabelItems(screen.factorsSheet.contentItem, labels)
        const label = labels.find(l => l.text === name)
        verify(label !== undefined, "no tile for the custom name")
        metrics.font = label.font
        metrics.text = name
        verify(Math.abs(label.implicitWidth - metrics.advanceWidth) < 2,
               "drawn " + label.implicitWidth + " px wide, the typed text is " + metrics.advanceWidth)
    }
    TextMetrics { id: metrics }
    FactorsCatalog { id: catalog }
    function collectLabels(root, into) {
        const items = []
        collectLabelItems(root, items)
        items.forEach(l => into.push(l.text))
    }
    function collectLabelItems(root, into) {
        if (!root) return
        if (root.objectName && root.objectName.startsWith("remedyTile_") && root.objectName.endsWith("Label"))
            into.push(root)
        const kids = root.children || []
        for (let i = 0; i < kids.length; ++i)
            collectLabelItems(kids[i], into)
        if (root.contentItem && root.contentItem !== root) collectLabelItems(root.contentItem, into)
    }

    function test_sleepSoundSetsTheDelayAndTheNote() {
        const screen = openScreen()
        compare(cardValue(screen, "sleepSoundsCard"), "Not set")
        screen.soundscapeSheet.open()
        shown(screen.soundscapeSheet)
        const sheet = screen.soundscapeSheet.contentItem
        verify(find(sheet, "noSoundRowCheck").visible)
        verify(!find(sheet, "sleepSoundNote").visible)
        mouseClick(find(sheet, "soundRow_rain"))
        compare(RecordViewModel.sleepDelay, 20)
        verify(find(sheet, "soundRow_rainCheck").visible)
        verify(!find(sheet, "noSoundRowCheck").visible)
        verify(find(sheet, "sleepSoundNote").visible)
        verify(find(sheet, "sleepSoundNoteText").text.startsWith("Sound will play for 20 min"))
        compare(cardValue(screen, "sleepSoundsCard"), "Rain • 20 min")
        compare(TestHooks.unnamedControls(sheet), [])
        mouseClick(find(sheet, "delay_0"))
        verify(find(sheet, "sleepSoundNoteText").text.startsWith("Sounds and snore recording"))
        compare(cardValue(screen, "sleepSoundsCard"), "Rain")
        mouseClick(find(sheet, "sheetConfirm"))
        tryCompare(screen.soundscapeSheet, "opened", false)
        verify(!SoundscapePlayer.isPlaying)
    }

    function test_alarmSheet() {
        const screen = openScreen()
        compare(cardValue(screen, "alarmCard"), "Off")
        screen.alarmSheet.open()
        shown(screen.alarmSheet)
        const sheet = screen.alarmSheet.contentItem
        verify(!find(sheet, "alarmDetails").visible)
        mouseClick(find(sheet, "alarmSwitch"))
        verify(RecordViewModel.alarmEnabled)
        verify(find(sheet, "alarmDetails").visible)
        compare(cardValue(screen, "alarmCard"), "07:00")
        compare(TestHooks.unnamedControls(sheet), [])
        AppSettings.alarmVolume = 0.29
        compare(find(sheet, "alarmVolumeText").text, Math.floor(0.29 * 100) + "%")
        mouseClick(find(sheet, "alarmSound_alarm3"))
        compare(AppSettings.alarmSoundName, "alarm3")
        verify(find(sheet, "alarmSound_alarm3Check").visible)
        verify(!find(sheet, "alarmSound_alarm1Check").visible)
        // No recorded files ship: the preview is the alarm's own synthesised tone.
        tryVerify(() => AlarmService.previewFile.endsWith("alarm_preview_alarm3.caf"), 3000)
        mouseClick(find(sheet, "sheetConfirm"))
        compare(AlarmService.previewFile, "")
        tryCompare(screen.alarmSheet, "opened", false)
    }

    function test_startFailureIsShown_data() {
        return [ { tag: "no microphone", error: "no audio input device", shown: "No microphone was found" },
                 { tag: "busy", error: "the audio input device cannot be opened", shown: "busy" },
                 { tag: "other", error: "cannot create the folder X", shown: "cannot create the folder X" } ]
    }
    function test_startFailureIsShown(data) {
        const screen = openScreen()
        const problem = find(screen, "startProblem")
        verify(!problem.visible)
        TestHooks.failNextStart(data.error)
        mouseClick(find(screen, "startButton"))
        compare(RecordViewModel.sessionStateName, "idle")
        verify(problem.visible)
        verify(find(screen, "startProblemText").text.indexOf(data.shown) >= 0)
        TestHooks.failNextStart("")
        mouseClick(find(screen, "startButton"))
        compare(RecordViewModel.sessionStateName, "recording")
    }

    function test_countdownThenRecordingFace() {
        const screen = openScreen()
        RecordViewModel.sleepDelay = 20
        mouseClick(find(screen, "startButton"))
        const countdown = find(screen, "countdownFace")
        compare(find(countdown, "countdownTime").text, "20:00")
        TestHooks.advanceClock(1)
        compare(find(countdown, "countdownTime").text, "19:59")
        mouseClick(find(countdown, "startNowButton"))
        compare(RecordViewModel.sessionStateName, "recording")
        const face = find(screen, "recordingFace")
        compare(find(face, "statusLabel").text, "Recording...")
        compare(TestHooks.unnamedControls(face), [])
        TestHooks.feedCapture(3725, 0.5, [0.2, 0.4, 0.6])
        compare(find(face, "elapsedTime").text, "01:02:05")
        compare(find(face, "vuBar_15").opacity, 1)
        compare(find(face, "vuBar_16").opacity, 0.15)
        const wave = find(face, "liveWaveformBars")
        compare(wave.count, 3)
        verify(Util.sameColor(wave.barColor, Theme.systemColor("cyan")))
        mouseClick(find(face, "pauseButton"))
        compare(find(face, "statusLabel").text, "Pause")
        compare(find(face, "pauseLabel").text, "Resume")
        compare(find(face, "statusDot").opacity, 0.5)
        verify(Util.sameColor(wave.barColor, Theme.systemColor("gray")))
        mouseClick(find(face, "pauseButton"))
        compare(RecordViewModel.sessionStateName, "recording")
    }

    // A clip lost to a full disk is still news in the morning, on the results of that night.
    function test_aLostClipIsShownOnTheNightsResults() {
        AppSettings.recordingMode = "Snore Only"
        const screen = openScreen()
        mouseClick(find(screen, "startButton"))
        const banner = find(find(screen, "recordingFace"), "storageProblem")
        TestHooks.loseClip(5)
        verify(banner.visible)
        RecordViewModel.stopSession()
        tryCompare(screen.resultsCover, "visible", true)
        const results = screen.resultsCover.contentItem.item
        tryVerify(() => find(results, "resultsStorageProblem").visible)
        compare(find(results, "resultsStorageProblemText").text,
                "Part of this night could not be saved (1 clips lost): No space left on device")
        mouseClick(find(results, "closeButton"))
        tryCompare(screen.resultsCover, "visible", false)
    }
}
}
