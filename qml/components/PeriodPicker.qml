import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Dormivox

// A segmented choice of the trends period. From the keyboard it is one Tab stop, on the chosen
// period; the Left and Right arrows choose the one beside it.
ColumnLayout {
    id: picker
    property var names: []
    property int currentIndex: 0
    signal picked(int index)
    function step(index) {
        if (index < 0 || index >= periods.count)
            return
        // Focus first: the key that has it stops being a Tab stop once another period is chosen.
        periods.itemAt(index).key.forceActiveFocus(Qt.TabFocusReason)
        picked(index)
    }
    spacing: 4

    Label {
        text: Texts.t("Period", "Период")
        font.pixelSize: 12
        color: Theme.secondaryText
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 32
        radius: Theme.smallRadius
        color: Theme.secondaryBackground
        RowLayout {
            anchors { fill: parent; margins: 2 }
            spacing: 2
            Repeater {
                id: periods
                model: picker.names
                Rectangle {
                    required property string modelData
                    required property int index
                    readonly property bool chosen: index === picker.currentIndex
                    objectName: "period_" + index
                    property alias key: periodKey
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    radius: Theme.smallRadius - 2
                    color: chosen ? Theme.alpha(Theme.accent, 0.35) : "transparent"
                    Label {
                        anchors.centerIn: parent
                        text: parent.modelData
                        font.pixelSize: 13
                        font.bold: parent.chosen
                        color: Theme.text
                    }
                    Pressable {
                        id: periodKey
                        name: parent.modelData
                        checkable: true
                        checked: parent.chosen
                        activeFocusOnTab: parent.chosen
                        Keys.onLeftPressed: picker.step(parent.index - 1)
                        Keys.onRightPressed: picker.step(parent.index + 1)
                        onActivated: picker.picked(parent.index)
                    }
                }
            }
        }
    }
}
