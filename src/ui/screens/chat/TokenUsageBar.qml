import QtQuick
import Loomwell

// How much of the context window a chat fills: "used / maximum tokens", the share in percent,
// and a bar that turns to the warning colour past three quarters and to the error colour past
// nine tenths.
Column {
    id: usage

    property int usedTokens: 0
    property int maxTokens: 0

    readonly property real fraction: maxTokens < 1 ? 0 : Math.max(0, Math.min(1, usedTokens / maxTokens))
    readonly property color barColor: {
        if (fraction > 0.9)
            return Theme.error
        if (fraction > 0.75)
            return Theme.warning
        return Theme.primaryGold
    }
    readonly property string label: formatCount(usedTokens) + " / " + formatCount(maxTokens) + " tokens"
    readonly property string percentText: Math.round(fraction * 100) + "%"

    // The platform's number format, always with group separators (12,345).
    function formatCount(value) {
        const locale = Qt.locale()
        locale.numberOptions = Locale.DefaultNumberOptions
        return Number(value).toLocaleString(locale, 'f', 0)
    }

    spacing: 6

    Item {
        width: usage.width
        height: Math.max(labelText.implicitHeight, percent.implicitHeight)

        ThemedText {
            id: labelText
            objectName: "tokenUsageLabel"
            anchors.left: parent.left
            text: usage.label
            font.family: Theme.uiFont
            font.pixelSize: 11
            color: Theme.textTertiary
        }

        ThemedText {
            id: percent
            objectName: "tokenUsagePercent"
            anchors.right: parent.right
            text: usage.percentText
            font.family: Theme.uiFont
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: Qt.rgba(usage.barColor.r, usage.barColor.g, usage.barColor.b, 0.9)
        }
    }

    Rectangle {
        objectName: "tokenUsageTrack"
        width: usage.width
        height: 4
        radius: 3
        color: Theme.border

        Rectangle {
            objectName: "tokenUsageFill"
            height: parent.height
            radius: 3
            width: parent.width * usage.fraction
            color: usage.barColor
            visible: width > 0

            Behavior on width {
                NumberAnimation {
                    duration: 400
                    easing.type: Easing.OutCubic
                }
            }
        }
    }
}
