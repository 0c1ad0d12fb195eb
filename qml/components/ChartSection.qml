import QtQuick
import QtQuick.Controls
import Dormivox

// A headline over one chart of the trends.
Column {
    property string title
    default property alias chart: holder.data
    property alias chartHeight: holder.height
    spacing: Theme.smallSpacing

    Label {
        text: parent.title
        font.pixelSize: 17
        font.bold: true
        color: Theme.text
    }
    Item {
        id: holder
        width: parent.width
    }
}
