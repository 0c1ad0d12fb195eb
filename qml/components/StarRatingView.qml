import QtQuick
import Dormivox

// Stars 1…maxRating; tapping star i sets the rating to i (tapping the current value sets it again).
// From the keyboard they are one Tab stop, on the current star (the first while unrated); the
// arrows move between them and Space or Enter rates.
Row {
    id: stars
    property int rating
    property int maxRating: 5
    property real starSize: 32
    signal rated(int value)
    spacing: 8

    function focusStar(index) {
        const star = starItems.itemAt(index)
        if (star)
            star.key.forceActiveFocus(Qt.TabFocusReason)
    }

    Repeater {
        id: starItems
        model: Math.max(1, stars.maxRating)
        Icon {
            required property int index
            objectName: "star" + (index + 1)
            property alias key: starKey
            name: stars.rating >= index + 1 ? "star.fill" : "star"
            color: stars.rating >= index + 1 ? Theme.systemColor("yellow") : Theme.alpha(Theme.systemColor("gray"), 0.4)
            size: stars.starSize
            Behavior on color { ColorAnimation { duration: 200; easing.type: Easing.InOutQuad } }
            Pressable {
                id: starKey
                name: Texts.t(index + 1 === 1 ? "1 star" : (index + 1) + " stars",
                              (index + 1) + (index === 0 ? " звезда" : index < 4 ? " звезды" : " звёзд"))
                checkable: true
                checked: stars.rating === index + 1
                activeFocusOnTab: index === Math.max(stars.rating, 1) - 1
                Keys.onLeftPressed: stars.focusStar(index - 1)
                Keys.onRightPressed: stars.focusStar(index + 1)
                onActivated: stars.rated(index + 1)
            }
        }
    }
}
