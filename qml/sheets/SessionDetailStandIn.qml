import QtQuick
import QtQuick.Controls
import Dormivox

// A stored night's score while the full results screen is not part of the app.
Item {
    id: view
    objectName: "sessionDetailView"
    property string sessionId
    property bool openedAfterNight
    signal closed()

    Label {
        anchors.centerIn: parent
        text: view.sessionId
        color: Theme.secondaryText
    }
}
