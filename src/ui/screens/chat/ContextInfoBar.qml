import QtQuick
import Loomwell

// The strip above the input bar that shows how full the context window is.
Rectangle {
    id: bar

    property int usedTokens: 0
    property int maxTokens: 0

    implicitHeight: usage.implicitHeight + 16
    color: Theme.surfaceBg

    Rectangle {
        width: parent.width
        height: 0.5
        color: Theme.divider
    }

    TokenUsageBar {
        id: usage
        objectName: "contextUsage"
        x: 16
        y: 8
        width: bar.width - 32
        usedTokens: bar.usedTokens
        maxTokens: bar.maxTokens
    }
}
