import QtQuick
import QtTest
import Dormivox
import DormivoxTest
import "../TestUtil.js" as Util

// A whole night from the record screen, as a person would have it: the night controller records
// a generated recording through the real capture service and file input (pumped buffer by buffer,
// with the clock moved as far) and stores it in the in-memory store.
Item {
    id: stage
    width: 390
    height: 844

TestCase {
    id: test
    name: "Night"
    when: windowShown

    Component { id: contentView; ContentView { width: 390; height: 844 } }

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
    // The names on the catalogue chips under a results card.
    function chipNames(root) {
        let names = []
        const kids = root.children || []
        for (let i = 0; i < kids.length; ++i) {
            if (typeof kids[i].name === "string" && kids[i].visible)
                names.push(kids[i].name)
            names = names.concat(chipNames(kids[i]))
        }
        return names
    }
    function litBars(face) {
        let lit = 0
        for (let i = 0; i < 30; ++i)
            lit += find(face, "vuBar_" + i).opacity === 1 ? 1 : 0
        return lit
    }
    function swipe(face, distance) {
        mouseDrag(find(face, "swipeToStop"), 32, 32, distance, 0) // from the thumb's centre
    }

    function test_wholeNight() {
        TestHooks.resetSettings()
        AppSettings.appLanguage = "en"
        const content = createTemporaryObject(contentView, stage)
        tryVerify(() => content.screen(0) !== null)
        const screen = content.screen(0)

        // Tonight's factors: two factors and a remedy.
        mouseClick(find(screen, "factorsCard"))
        shown(screen.factorsSheet)
        for (const name of ["factorTile_alcohol", "factorTile_stress", "remedyTile_nasal_strip"])
            mouseClick(find(screen.factorsSheet.contentItem, name))
        mouseClick(find(screen.factorsSheet.contentItem, "sheetConfirm"))
        tryCompare(screen.factorsSheet, "visible", false) // closed, and its exit done: no longer takes clicks
        compare(find(screen, "factorsCardValue").text, "3 selected")

        // A sleep sound and a delay.
        screen.soundscapeSheet.open()
        shown(screen.soundscapeSheet)
        mouseClick(find(screen.soundscapeSheet.contentItem, "soundRow_rain"))
        mouseClick(find(screen.soundscapeSheet.contentItem, "delay_10"))
        mouseClick(find(screen.soundscapeSheet.contentItem, "sheetConfirm"))
        tryCompare(screen.soundscapeSheet, "visible", false)
        compare(find(screen, "sleepSoundsCardValue").text, "Rain • 10 min")

        // Start: the countdown, then at once.
        mouseClick(find(screen, "startButton"))
        const countdown = find(screen, "countdownFace")
        compare(find(countdown, "countdownTime").text, "10:00")
        mouseClick(find(countdown, "startNowButton"))
        TestHooks.advanceClock(3.5) // the sleep sound fades out before capture starts
        compare(RecordViewModel.sessionStateName, "recording")
        const face = find(screen, "recordingFace")

        // The night runs: time advances and the meter moves with the recording.
        const seen = {}
        for (let s = 0; s < 8; ++s) {
            verify(TestHooks.pumpAudio(1))
            seen[litBars(face)] = true
        }
        verify(RecordViewModel.elapsedTime > 7, RecordViewModel.elapsedTime)
        const elapsed = find(face, "elapsedTime").text
        compare(elapsed, RecordViewModel.formattedElapsedTime)
        verify(Object.keys(seen).length > 1, "the meter moved")
        verify(find(face, "liveWaveformBars").count > 10)

        // Pause and resume.
        mouseClick(find(face, "pauseButton"))
        compare(find(face, "statusLabel").text, "Pause")
        verify(!TestHooks.pumpAudio(1))
        compare(find(face, "elapsedTime").text, elapsed)
        mouseClick(find(face, "pauseButton"))
        compare(find(face, "statusLabel").text, "Recording...")

        // The screen dims after screenDimDelay; a tap wakes it and the night goes on.
        verify(TestHooks.pumpAudio(AppSettings.screenDimDelay + 1))
        const overlay = find(content, "dimOverlay")
        verify(overlay.visible)
        verify(!find(screen, "recordingFaceLoader").visible)
        mouseClick(overlay.contentItem)
        verify(!overlay.visible)
        compare(RecordViewModel.sessionStateName, "recording")
        verify(TestHooks.pumpAudio(2))

        // A short swipe springs back; a long one stops the night.
        swipe(face, 161)
        tryCompare(find(face, "swipeToStop"), "offset", 0, 1000)
        wait(400)
        compare(RecordViewModel.sessionStateName, "recording")
        swipe(face, 162)
        tryCompare(RecordViewModel, "sessionStateName", "finished", 2000)
        compare(TestHooks.storedNightCount(), 1)

        // The stored night's results, then back to a fresh preparation face.
        tryCompare(screen.resultsCover, "visible", true)
        const results = screen.resultsCover.contentItem.item
        tryVerify(() => chipNames(find(results, "factorsCard")).indexOf("Alcohol") >= 0, 2000)
        const factors = chipNames(find(results, "factorsCard"))
        verify(factors.indexOf("Stress") >= 0, factors)
        verify(chipNames(find(results, "remediesCard")).indexOf("Nasal strip") >= 0)
        verify(/\d/.test(find(results, "duration").text), find(results, "duration").text)
        mouseClick(find(results, "closeButton"))
        tryCompare(screen.resultsCover, "visible", false)
        verify(find(screen, "preparationFace").visible)
        compare(find(screen, "factorsCardValue").text, "0 selected")
    }
}
}
