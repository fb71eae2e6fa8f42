import QtQuick
import Loomwell

// Which of a reply's alternatives is shown, with chevrons to step to the neighbours. Long runs
// of alternatives are condensed to the first, the last and those around the active one.
Row {
    id: indicator

    property int activeIndex: 0
    property int count: 0

    // The user asked for the alternative at `index`.
    signal swiped(int index)

    // How alternative `index` appears among `count`: "dot", "gap" (a "·" standing for the
    // hidden ones) or "none".
    function dotKind(index, active, total) {
        if (total < 8)
            return "dot"
        const distance = Math.abs(index - active)
        if (index === 0 || index === total - 1 || distance < 2)
            return "dot"
        return distance === 2 ? "gap" : "none"
    }

    visible: count > 1
    spacing: 4

    component Chevron: Item {
        id: chevron

        property string icon
        property bool active
        signal tapped

        width: 24
        height: 24
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        opacity: active ? 1 : 0.3

        MaterialIcon {
            anchors.centerIn: parent
            name: chevron.icon
            size: 20
            color: Theme.textSecondary
        }

        MouseArea {
            anchors.fill: parent
            enabled: chevron.active
            cursorShape: Qt.PointingHandCursor
            onClicked: chevron.tapped()
        }
    }

    Chevron {
        objectName: "swipePrevious"
        icon: "chevron_left"
        active: indicator.activeIndex > 0
        onTapped: indicator.swiped(indicator.activeIndex - 1)
    }

    Row {
        objectName: "swipeDots"
        spacing: 4
        anchors.verticalCenter: parent.verticalCenter

        Repeater {
            objectName: "swipeDotRepeater"
            model: indicator.count > 1 ? indicator.count : 0

            Item {
                id: slot

                required property int index
                readonly property string kind: indicator.dotKind(index, indicator.activeIndex, indicator.count)
                readonly property bool active: index === indicator.activeIndex

                objectName: "swipeSlot" + index
                visible: kind !== "none"
                width: kind === "gap" ? gapText.implicitWidth : dot.width
                height: 8
                anchors.verticalCenter: parent.verticalCenter

                Rectangle {
                    id: dot
                    objectName: "swipeDot"
                    anchors.centerIn: parent
                    visible: slot.kind === "dot"
                    width: slot.active ? 8 : 6
                    height: width
                    radius: width / 2
                    color: {
                        if (slot.active)
                            return Theme.primaryGold
                        const c = Theme.textTertiary
                        return Qt.rgba(c.r, c.g, c.b, 0.4)
                    }

                    Behavior on width {
                        NumberAnimation {
                            duration: 150
                        }
                    }
                }

                ThemedText {
                    id: gapText
                    anchors.centerIn: parent
                    visible: slot.kind === "gap"
                    text: "·"
                    font: Theme.labelSmall
                    color: Theme.textTertiary
                }
            }
        }
    }

    Chevron {
        objectName: "swipeNext"
        icon: "chevron_right"
        active: indicator.activeIndex < indicator.count - 1
        onTapped: indicator.swiped(indicator.activeIndex + 1)
    }
}
