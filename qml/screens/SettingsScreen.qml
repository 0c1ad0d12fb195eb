import QtQuick
import Dormivox

ScreenPage {
    objectName: "settingsScreen"
    title: Texts.t("Settings", "Настройки")
}
