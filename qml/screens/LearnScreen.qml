import QtQuick
import Dormivox

ScreenPage {
    objectName: "learnScreen"
    title: Texts.t("Learn", "Узнать")
}
