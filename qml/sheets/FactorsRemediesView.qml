import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// Tonight's pre-sleep factors and remedies, ticked straight into the night controller's sets.
BottomSheet {
    id: sheet
    objectName: "factorsSheet"
    title: Texts.t("Factors", "Факторы")
    onConfirmed: close()
    readonly property alias addSheet: addSheet

    FactorsCatalog { id: catalog }

    function toggled(list, id) {
        const copy = Array.from(list)
        const at = copy.indexOf(id)
        if (at >= 0)
            copy.splice(at, 1)
        else
            copy.push(id)
        return copy
    }

    ColumnLayout {
        id: sections
        x: Theme.spacing
        width: parent.width - 2 * Theme.spacing
        spacing: 24

        PickerSection {
            Layout.fillWidth: true
            Layout.topMargin: Theme.smallSpacing
            kind: "factor"
            gridWidth: sections.width
            title: Texts.t("Factors", "Факторы")
            headerIcon: "exclamationmark.triangle.fill"
            sectionColor: Theme.systemColor("orange")
            tiles: catalog.factors
            selectedIDs: RecordViewModel.selectedFactorIDs
            onToggled: id => RecordViewModel.selectedFactorIDs = sheet.toggled(RecordViewModel.selectedFactorIDs, id)
            onAddRequested: addSheet.openFor(false)
        }
        PickerSection {
            Layout.fillWidth: true
            kind: "remedy"
            gridWidth: sections.width
            title: Texts.t("Remedies", "Средства")
            headerIcon: "cross.case.fill"
            sectionColor: Theme.systemColor("green")
            tiles: catalog.remedies
            selectedIDs: RecordViewModel.selectedRemedyIDs
            onToggled: id => RecordViewModel.selectedRemedyIDs = sheet.toggled(RecordViewModel.selectedRemedyIDs, id)
            onAddRequested: addSheet.openFor(true)
        }
    }

    AddCustomItemView {
        id: addSheet
        icons: catalog.availableIcons
        onSave: (name, icon) => catalog.addCustom(isRemedy, name, icon)
    }
}
