import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// "Not a medical diagnosis": shown while the disclaimer setting is on. When off it takes no
// space (invisible items count as zero size in layouts and columns).
Rectangle {
    id: banner
    objectName: "disclaimerBanner"
    visible: AppSettings.disclaimerEnabled
    implicitWidth: row.implicitWidth + 16
    implicitHeight: visible ? row.implicitHeight + 16 : 0
    radius: 8
    color: Theme.alpha(Theme.systemColor("yellow"), 0.1)

    RowLayout {
        id: row
        anchors { fill: parent; margins: 8 }
        spacing: 8
        Icon {
            name: "info.circle.fill"
            size: 12 // caption size, as the text beside it is the smallest caption
            color: Theme.systemColor("yellow")
        }
        Label {
            objectName: "disclaimerText"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            font.pixelSize: 11
            color: Theme.secondaryText
            text: Texts.t("Not a medical diagnosis. Consult a doctor if you have symptoms.",
                          "Не является медицинским диагнозом. Обратитесь к врачу при наличии симптомов.")
        }
    }
}
