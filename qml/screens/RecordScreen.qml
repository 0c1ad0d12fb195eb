import QtQuick
import Dormivox

ScreenPage {
    objectName: "recordScreen"
    title: Texts.t("Record", "Запись")
}
