import QtQuick
import Dormivox

ScreenPage {
    objectName: "trendsScreen"
    title: Texts.t("Trends", "Тренды")
}
