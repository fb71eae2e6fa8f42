import QtQuick
import Qt5Compat.GraphicalEffects
import Loomwell

// The theme's bubble box behind a message: filled or clear, three round corners and a tighter
// one on the speaker's side at the bottom, an optional border and an optional glow.
Item {
    id: decoration

    // "assistant" or "user".
    property string role: "assistant"

    readonly property bool assistant: role !== "user"
    readonly property color glowColor: Theme.bubbleGlowColor

    RectangularGlow {
        anchors.fill: box
        // A blur of 8 that is pulled in by 2 on every side.
        anchors.margins: 2
        visible: decoration.glowColor.a > 0
        glowRadius: 4
        spread: 0
        cornerRadius: Theme.bubbleRadius + glowRadius
        color: decoration.glowColor
    }

    RoundedBox {
        id: box
        anchors.fill: parent
        topLeftRadius: Theme.bubbleRadius
        topRightRadius: Theme.bubbleRadius
        bottomLeftRadius: decoration.assistant ? Theme.bubbleTailRadius : Theme.bubbleRadius
        bottomRightRadius: decoration.assistant ? Theme.bubbleRadius : Theme.bubbleTailRadius
        color: {
            if (!Theme.filledBubbles)
                return "transparent"
            return decoration.assistant ? Theme.aiBubble : Theme.userBubble
        }
        borderWidth: Theme.bubbleBorderWidth
        borderColor: decoration.assistant ? Theme.aiBubbleBorderColor : Theme.userBubbleBorderColor
    }
}
