import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// The stored night's main figures after it was stopped, and the factors and remedies it carries.
Rectangle {
    id: view
    objectName: "nightResults"
    property string sessionId
    property bool openedAfterNight: true
    signal closed()
    color: Theme.background

    ResultsViewModel { id: results; sessionId: view.sessionId }
    FactorsCatalog { id: catalog }

    function names(tiles, ids) {
        return tiles.filter(t => ids.indexOf(t.id) >= 0).map(t => t.name)
    }
    readonly property var night: results.session
    readonly property var tags: night && night.factorIDs
        ? names(catalog.factors, night.factorIDs).concat(names(catalog.remedies, night.remedyIDs)) : []

    ColumnLayout {
        anchors { fill: parent; margins: Theme.spacing }
        spacing: Theme.spacing
        RowLayout {
            Label {
                Layout.fillWidth: true
                text: Texts.t("Results", "Результаты")
                font.pixelSize: 28; font.bold: true; color: Theme.text
            }
            Button {
                objectName: "resultsDone"
                text: Texts.t("Done", "Готово")
                flat: true
                onClicked: view.closed()
            }
        }
        Label {
            objectName: "resultsDuration"
            text: Texts.t("Duration: ", "Длительность: ") + (view.night ? view.night.formattedDuration : "")
            color: Theme.text; font.pixelSize: 18
        }
        Label {
            objectName: "resultsQuality"
            text: Texts.t("Sleep quality: ", "Качество сна: ") + (view.night ? Math.round(view.night.sleepQuality) : 0)
            color: Theme.text
        }
        Label {
            objectName: "resultsSnoreScore"
            text: Texts.t("Snore score: ", "Оценка храпа: ") + (view.night ? Math.round(view.night.snoreScore) : 0)
            color: Theme.text
        }
        Label {
            objectName: "resultsFactors"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: Texts.t("Factors and remedies: ", "Факторы и средства: ")
                  + (view.tags.length > 0 ? view.tags.join(", ") : "—")
            color: Theme.secondaryText
        }
        ProblemBanner {
            objectName: "resultsStorageProblem"
            Layout.fillWidth: true
            text: RecordRules.storageWarning(RecordViewModel.storageProblem || "",
                                             RecordViewModel.lostClipCount || 0, Texts.english)
        }
        Item { Layout.fillHeight: true }
    }
}
