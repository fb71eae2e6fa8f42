import QtQuick
import QtQuick.Layouts
import Loomwell

// One entry of a lorebook: its title with a dot for enabled, up to six keys and the start of
// its content. Tapping opens the editor. Dragging it towards the start uncovers a red delete
// mark; let go past a third of the way, it asks whether to delete and slides back unless the
// answer is yes.
Item {
    id: card

    required property var entryId
    required property string title
    required property bool isEnabled
    required property var keys
    required property string content
    // How far the card has been moved towards the start, 0 to 1.
    readonly property real swipeProgress: width > 0 ? Math.max(0, -face.x) / width : 0

    signal clicked
    // Asks whether to delete; calls `answer` with true to let the card go.
    signal deleteRequested(var answer)

    function slideTo(x) {
        slide.stop()
        slide.to = x
        slide.start()
    }

    function settle() {
        if (-face.x < card.width / 3) {
            slideTo(0)
            return
        }
        slideTo(-card.width)
        card.deleteRequested(yes => {
            if (!yes)
                card.slideTo(0)
        })
    }

    objectName: "entry_" + title
    implicitWidth: 300
    implicitHeight: face.height
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: card.clicked()

    Rectangle {
        objectName: "entryDeleteBackground"
        anchors.fill: parent
        radius: 12
        color: Theme.error
        visible: face.x < 0

        MaterialIcon {
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            name: "delete"
            size: 24
            color: "white"
        }
    }

    Rectangle {
        id: face
        width: card.width
        height: column.implicitHeight + 32
        radius: 12
        color: Theme.cardBg
        border.width: 0.5
        border.color: Theme.border

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.primaryGold
            opacity: tap.pressed ? 0.08 : hover.hovered ? 0.03 : 0
        }

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 8

            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                ThemedText {
                    objectName: "entryTitle"
                    Layout.fillWidth: true
                    text: card.title
                    textStyle: "titleSmall"
                    color: card.isEnabled ? Theme.textPrimary : Theme.textTertiary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Rectangle {
                    objectName: "entryEnabledDot"
                    implicitWidth: 8
                    implicitHeight: 8
                    radius: 4
                    color: card.isEnabled ? Theme.success : Theme.alpha(Theme.textTertiary, 0.4)
                }
            }

            Flow {
                Layout.fillWidth: true
                visible: card.keys.length > 0
                spacing: 6

                Repeater {
                    model: card.keys

                    delegate: Rectangle {
                        id: chip
                        required property string modelData
                        implicitWidth: keyText.implicitWidth + 16
                        implicitHeight: keyText.implicitHeight + 6
                        radius: 8
                        color: Theme.alpha(Theme.primaryGold, 0.1)
                        border.width: 1
                        border.color: Theme.alpha(Theme.primaryGold, 0.3)

                        ThemedText {
                            id: keyText
                            anchors.centerIn: parent
                            text: chip.modelData
                            font.family: Theme.uiFont
                            font.pixelSize: 11
                            color: Theme.primaryGold
                        }
                    }
                }
            }

            ThemedText {
                Layout.fillWidth: true
                visible: card.content !== ""
                text: card.content
                textStyle: "bodySmall"
                color: Theme.textTertiary
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }

        HoverHandler {
            id: hover
        }

        TapHandler {
            id: tap
            gesturePolicy: TapHandler.DragThreshold
            onTapped: card.clicked()
        }

        // Only towards the start: the card cannot move past its place the other way.
        DragHandler {
            id: drag
            objectName: "entrySwipe"
            target: face
            yAxis.enabled: false
            xAxis.minimum: -card.width
            xAxis.maximum: 0
            onActiveChanged: {
                if (active)
                    slide.stop()
                else
                    card.settle()
            }
        }
    }

    NumberAnimation {
        id: slide
        target: face
        property: "x"
        duration: App.reduceAnimations ? 0 : 200
        easing.type: Easing.OutCubic
    }
}
