import QtQuick
import Qt5Compat.GraphicalEffects
import Loomwell

// The theme's bubble behind one message: filled or outlined, rounded except for the tail corner
// (bottom-left for the assistant, bottom-right for the user), with the theme's glow if it has
// one. The content sits inside with the given padding.
Item {
    id: frame

    property bool fromUser: false
    property real padding: 12
    default property alias content: inner.data

    implicitWidth: inner.childrenRect.width + 2 * padding
    implicitHeight: inner.childrenRect.height + 2 * padding

    RectangularGlow {
        anchors.fill: box
        visible: Theme.bubbleGlowColor.a > 0
        glowRadius: 8
        spread: 0
        cornerRadius: Theme.bubbleRadius
        color: Theme.bubbleGlowColor
    }

    RoundedBox {
        id: box
        anchors.fill: parent
        color: Theme.filledBubbles ? (frame.fromUser ? Theme.userBubble : Theme.aiBubble) : "transparent"
        borderWidth: Theme.bubbleBorderWidth
        borderColor: frame.fromUser ? Theme.userBubbleBorderColor : Theme.aiBubbleBorderColor
        topLeftRadius: Theme.bubbleRadius
        topRightRadius: Theme.bubbleRadius
        bottomLeftRadius: frame.fromUser ? Theme.bubbleRadius : Theme.bubbleTailRadius
        bottomRightRadius: frame.fromUser ? Theme.bubbleTailRadius : Theme.bubbleRadius
    }

    Item {
        id: inner
        x: frame.padding
        y: frame.padding
        width: frame.width - 2 * frame.padding
        height: frame.height - 2 * frame.padding
    }
}
