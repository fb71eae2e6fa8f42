import QtQuick
import QtQuick.Layouts
import Loomwell

// One character of the gallery: the theme's accent stripe, the avatar, the name, a two-line
// preview and up to three tags ("+n more" beyond). Taps are the list's business.
LoomwellCard {
    id: card

    property int index
    property string name
    property string preview
    property string avatarPath
    property var shownTags: []
    property int moreTags: 0

    padding: 0
    implicitWidth: 320
    implicitHeight: Math.max(112, details.implicitHeight + 32)

    Item {
        width: parent.width
        height: card.implicitHeight

        // The stripe is the left edge of a rounded rectangle, so it follows the card's corners.
        Item {
            id: stripe
            objectName: "accentStripe"
            width: 3
            height: parent.height
            clip: true

            Rectangle {
                width: 24
                height: parent.height
                radius: 12
                gradient: Gradient {
                    GradientStop {
                        position: 0
                        color: Theme.accentGradientStart
                    }
                    GradientStop {
                        position: 1
                        color: Theme.accentGradientEnd
                    }
                }
            }

            // Themes with shimmering accents run a glint down the stripe, out of step with
            // the neighbouring cards.
            Rectangle {
                id: glint
                visible: Theme.accentShimmer && !App.reduceAnimations
                width: parent.width
                height: parent.height * 0.4
                y: -height
                gradient: Gradient {
                    GradientStop {
                        position: 0
                        color: "transparent"
                    }
                    GradientStop {
                        position: 0.5
                        color: Qt.rgba(1, 1, 1, 0.3)
                    }
                    GradientStop {
                        position: 1
                        color: "transparent"
                    }
                }
                SequentialAnimation on y {
                    running: glint.visible
                    loops: 1
                    PauseAnimation {
                        duration: (card.index % 5) * 300 + 600
                    }
                    SequentialAnimation {
                        loops: Animation.Infinite
                        NumberAnimation {
                            from: -glint.height
                            to: stripe.height
                            duration: 1800
                        }
                    }
                }
            }
        }

        AvatarWidget {
            id: avatar
            x: 3 + 16
            anchors.verticalCenter: parent.verticalCenter
            size: 80
            imagePath: card.avatarPath
            name: card.name
            cached: true
        }

        ColumnLayout {
            id: details
            anchors.left: avatar.right
            anchors.leftMargin: 16
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0

            ThemedText {
                Layout.fillWidth: true
                text: card.name
                font.family: Theme.uiFont
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: Theme.textPrimary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            ThemedText {
                objectName: "cardPreview"
                Layout.fillWidth: true
                Layout.topMargin: 4
                visible: card.preview.length > 0
                text: card.preview
                textFormat: Text.PlainText
                font.family: Theme.uiFont
                font.pixelSize: 13
                lineHeight: 1.4
                color: Theme.textSecondary
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Flow {
                Layout.fillWidth: true
                Layout.topMargin: 8
                visible: card.shownTags.length > 0
                spacing: 4
                Repeater {
                    model: card.shownTags
                    TagChip {
                        required property string modelData
                        text: modelData
                    }
                }
                TagChip {
                    objectName: "moreTags"
                    visible: card.moreTags > 0
                    text: "+" + card.moreTags + " more"
                    tint: Theme.textTertiary
                }
            }
        }
    }
}
