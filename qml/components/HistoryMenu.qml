import QtQuick
import QtQuick.Controls
import Dormivox

// The history's menu: the order it switches to, and the CSV of all nights.
PlainMenu {
    id: menu
    objectName: "historyMenu"
    required property var viewModel
    signal exportRequested()

    SymbolMenuItem {
        objectName: "sortItem"
        text: menu.viewModel.sortByScore ? Texts.t("By date", "По дате") : Texts.t("By score", "По баллу")
        symbol: menu.viewModel.sortByScore ? "calendar" : "chart.bar"
        onTriggered: {
            menu.viewModel.sortByScore = !menu.viewModel.sortByScore
            menu.viewModel.fetchSessions()
        }
    }
    SymbolMenuItem {
        objectName: "exportItem"
        text: Texts.t("Export data (backup)", "Экспорт данных (бэкап)")
        symbol: "square.and.arrow.up"
        onTriggered: menu.exportRequested()
    }
}
