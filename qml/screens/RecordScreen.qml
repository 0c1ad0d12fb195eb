import QtQuick
import QtQuick.Controls
import Dormivox

// The night: prepared, counted down, watched and stopped here. The face follows the night
// controller's state; in `finished` the stored night's results cover the screen.
ScreenPage {
    id: screen
    objectName: "recordScreen"
    title: Texts.t("Record", "Запись")
    inlineTitle: true
    readonly property string state: RecordViewModel.sessionStateName
    readonly property alias factorsSheet: factorsSheet
    readonly property alias soundscapeSheet: soundscapeSheet
    readonly property alias alarmSheet: alarmSheet
    readonly property alias resultsCover: resultsCover

    PreparationFace {
        anchors.fill: parent
        visible: screen.state === "idle"
        onOpenFactors: factorsSheet.open()
        onOpenSleepSounds: soundscapeSheet.open()
        onOpenAlarm: alarmSheet.open()
    }
    Loader {
        anchors.fill: parent
        active: screen.state === "countdown"
        sourceComponent: CountdownFace {}
    }
    Loader {
        objectName: "recordingFaceLoader"
        anchors.fill: parent
        active: screen.state === "recording" || screen.state === "paused"
        // Hidden under the dimmed screen, so nothing of it is drawn or updated all night.
        visible: !RecordViewModel.isScreenDimmed
        sourceComponent: RecordingFace {}
    }

    FactorsRemediesView { id: factorsSheet }
    SoundscapePickerSheet { id: soundscapeSheet }
    AlarmSettingsSheet { id: alarmSheet }

    Popup {
        id: resultsCover
        objectName: "resultsCover"
        parent: Overlay.overlay
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        padding: 0
        modal: true
        closePolicy: Popup.NoAutoClose
        visible: RecordViewModel.showResults && RecordViewModel.currentSessionId.length > 0
        contentItem: Loader {
            active: resultsCover.visible
            sourceComponent: SessionDetailView {
                sessionId: RecordViewModel.currentSessionId
                openedAfterNight: true
                storageProblem: RecordRules.storageWarning(RecordViewModel.storageProblem || "",
                                                           RecordViewModel.lostClipCount || 0,
                                                           Texts.english, true)
                onClosed: RecordViewModel.resetSession()
            }
        }
    }
}
