import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Dormivox

// The results toolbar menu: "Export" prepares the night's report text and CSV file and offers
// what a desktop does with them (save a copy, open the folder, copy the text, a PDF report);
// "Adjust time" only reports that it was chosen.
IconButton {
    id: button
    objectName: "resultsMenuButton"
    symbol: "ellipsis.circle"
    text: Texts.t("More actions", "Другие действия")
    property var viewModel
    signal adjustTime()
    readonly property string reportText: shareItem(0)
    readonly property string csvFile: shareItem(1)
    onClicked: menu.popup(button, 0, button.height)

    function shareItem(i) {
        const items = viewModel ? viewModel.shareItems : []
        return items.length > i ? String(items[i]) : ""
    }

    ResultsExport {
        id: exporter
        onWritten: (path) => status.show(Texts.t("PDF report saved", "PDF-отчёт сохранён"))
        onFailed: (error) => status.show(Texts.t("Could not write the PDF: ", "Не удалось записать PDF: ") + error)
    }

    PlainMenu {
        id: menu
        SymbolMenuItem {
            objectName: "exportItem"
            text: Texts.t("Export", "Экспорт")
            symbol: "square.and.arrow.up"
            onTriggered: button.viewModel.exportSession()
        }
        SymbolMenuItem {
            objectName: "adjustTimeItem"
            text: Texts.t("Adjust time", "Изменить время")
            symbol: "clock.arrow.2.circlepath"
            onTriggered: button.adjustTime()
        }
    }

    // The desktop's answer to the share sheet, shown while the controller asks for it.
    PlainMenu {
        id: exportMenu
        objectName: "exportMenu"
        visible: button.viewModel ? button.viewModel.showShareSheet : false
        onClosed: if (button.viewModel) button.viewModel.showShareSheet = false
        MenuItem {
            objectName: "saveCsvItem"
            text: Texts.t("Save the CSV file…", "Сохранить CSV-файл…")
            enabled: button.csvFile !== ""
            onTriggered: csvDialog.open()
        }
        MenuItem {
            objectName: "openFolderItem"
            text: Texts.t("Open the folder", "Открыть папку")
            enabled: button.csvFile !== ""
            onTriggered: exporter.openFolder(button.csvFile)
        }
        MenuItem {
            objectName: "copyReportItem"
            text: Texts.t("Copy the report text", "Скопировать текст отчёта")
            onTriggered: exporter.copyText(button.reportText)
        }
        MenuItem {
            objectName: "pdfItem"
            text: Texts.t("PDF report for a doctor…", "PDF-отчёт для врача…")
            enabled: !exporter.busy
            onTriggered: pdfDialog.open()
        }
    }

    FileDialog {
        id: csvDialog
        fileMode: FileDialog.SaveFile
        nameFilters: ["CSV (*.csv)"]
        selectedFile: button.csvFile
        onAccepted: exporter.saveCopy(button.csvFile, selectedFile)
    }
    FileDialog {
        id: pdfDialog
        fileMode: FileDialog.SaveFile
        nameFilters: ["PDF (*.pdf)"]
        selectedFile: exporter.suggestedFile(button.viewModel)
        onAccepted: exporter.writePdf(button.viewModel, selectedFile)
    }
    ToolTip { id: status; timeout: 3000 }
}
