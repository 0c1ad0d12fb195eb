import QtQuick
import Dormivox

ScreenPage {
    objectName: "historyScreen"
    title: Texts.t("History", "История")
}
