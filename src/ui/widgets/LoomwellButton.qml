import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// The app's button. Variants: "primary" (filled with the accent), "secondary" (outlined),
// "text" (label only) and "gold" (the gold gradient). While loading it shows a ring instead of
// its label and cannot be pressed. Callers disable it with `actionEnabled`, not `enabled`, so
// that their own binding can never re-enable a button that is still loading.
Button {
    id: button

    property string variant: "primary"
    property string iconName: ""
    property bool loading: false
    property bool actionEnabled: true
    property bool fullWidth: false
    // The label's colour while enabled: the error colour for a destructive text button, say.
    property color textColor: filled ? Theme.scaffoldBg : Theme.primaryGold

    readonly property bool filled: variant === "primary" || variant === "gold"
    readonly property bool compact: variant === "text"
    readonly property color foreground: {
        if (!enabled && variant !== "gold") {
            const c = Theme.textPrimary
            return Qt.rgba(c.r, c.g, c.b, 0.38)
        }
        return textColor
    }

    enabled: actionEnabled && !loading
    Layout.fillWidth: fullWidth
    width: fullWidth && parent ? parent.width : implicitWidth
    leftPadding: compact ? 12 : 24
    rightPadding: compact ? 12 : 24
    topPadding: compact ? 8 : 14
    bottomPadding: compact ? 8 : 14
    implicitWidth: Math.max(64, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    font: Theme.labelLarge
    hoverEnabled: true
    Accessible.name: text

    contentItem: Item {
        implicitWidth: loading ? ring.implicitWidth : content.implicitWidth
        implicitHeight: Math.max(20, content.implicitHeight)

        ProgressRing {
            id: ring
            objectName: "buttonLoadingRing"
            anchors.centerIn: parent
            visible: button.loading
            // A disabled-looking box stays behind the ring, so the ring keeps the accent unless it
            // sits on the gold gradient.
            color: button.variant === "gold" ? Theme.scaffoldBg : Theme.primaryGold
            strokeWidth: 2
        }

        Row {
            id: content
            anchors.centerIn: parent
            spacing: 8
            visible: !button.loading

            MaterialIcon {
                name: button.iconName
                size: 18
                color: button.foreground
                visible: button.iconName !== ""
                anchors.verticalCenter: parent.verticalCenter
            }

            ThemedText {
                objectName: "buttonLabel"
                text: button.text
                font: button.font
                color: button.foreground
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    background: Item {
        implicitHeight: button.compact ? 40 : 48

        Rectangle {
            anchors.fill: parent
            radius: 12
            visible: button.variant !== "gold"
            color: {
                if (!button.filled)
                    return "transparent"
                if (!button.enabled) {
                    const c = Theme.textPrimary
                    return Qt.rgba(c.r, c.g, c.b, 0.12)
                }
                return Theme.primaryGold
            }
            border.width: button.variant === "secondary" ? 1 : 0
            border.color: button.enabled ? Theme.primaryGold : Qt.rgba(Theme.textPrimary.r, Theme.textPrimary.g, Theme.textPrimary.b, 0.12)
        }

        GoldGradient {
            visible: button.variant === "gold"
            opacity: button.actionEnabled ? 1 : 0.5
        }

        InkRipple {
            radius: 12
            color: button.filled ? Theme.scaffoldBg : Theme.primaryGold
            pressed: button.pressed
            hovered: button.hovered && button.enabled
        }
    }
}
