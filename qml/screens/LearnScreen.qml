import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// Articles about snoring, apnea and the app's scores, then the remedy cards. A tapped article
// opens in a sheet that keeps its language until it is closed.
ScreenPage {
    id: screen
    objectName: "learnScreen"
    title: Texts.t("Learn More", "Узнать больше")
    property alias articleSheet: sheet

    Flickable {
        objectName: "learnList"
        anchors.fill: parent
        contentHeight: column.implicitHeight + 2 * Theme.spacing
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: Theme.spacing
            y: Theme.smallSpacing
            width: parent.width - 2 * Theme.spacing
            spacing: 20

            DisclaimerBanner { Layout.fillWidth: true }
            Repeater {
                model: LearnContent.articles
                delegate: ItemDelegate {
                    id: card
                    required property var modelData
                    objectName: "articleCard_" + modelData.id
                    Accessible.name: modelData.title
                    Layout.fillWidth: true
                    padding: 12
                    background: Rectangle { radius: Theme.cardRadius; color: Theme.alpha(Theme.secondaryBackground, 0.85) }
                    onClicked: sheet.show(modelData)
                    contentItem: RowLayout {
                        spacing: 12
                        Item {
                            implicitWidth: 50; implicitHeight: 50
                            Icon { anchors.centerIn: parent; name: card.modelData.iconName; size: 30; color: Theme.systemColor(card.modelData.color) }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label { objectName: "articleTitle"; Layout.fillWidth: true; text: card.modelData.title; font.bold: true; font.pixelSize: 15; color: Theme.text; wrapMode: Text.WordWrap }
                            Label { Layout.fillWidth: true; text: card.modelData.subtitle; font.pixelSize: 12; color: Theme.secondaryText; wrapMode: Text.WordWrap }
                        }
                        Icon { name: "chevron.right"; size: 14; color: Theme.secondaryText }
                    }
                }
            }

            RowLayout {
                Layout.topMargin: 4
                Icon { name: "cross.case.fill"; size: 20; color: Theme.systemColor("green") }
                Label { objectName: "remediesHeader"; text: Texts.t("Snoring remedies", "Средства от храпа"); font.pixelSize: 17; font.bold: true; color: Theme.text }
            }
            Repeater {
                model: LearnContent.remedyCards
                delegate: Rectangle {
                    id: remedy
                    required property var modelData
                    objectName: "remedyCard_" + modelData.id
                    Layout.fillWidth: true
                    Layout.topMargin: -12
                    implicitHeight: remedyText.implicitHeight + 24
                    radius: Theme.cardRadius
                    color: Theme.alpha(Theme.secondaryBackground, 0.85)
                    ColumnLayout {
                        id: remedyText
                        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
                        spacing: 4
                        Label { objectName: "remedyTitle"; text: remedy.modelData.title; font.bold: true; font.pixelSize: 15; color: Theme.systemColor("green") }
                        Label { Layout.fillWidth: true; text: remedy.modelData.content; font.pixelSize: 12; color: Theme.secondaryText; wrapMode: Text.WordWrap }
                    }
                }
            }
        }
    }

    ArticleSheet { id: sheet }
}
