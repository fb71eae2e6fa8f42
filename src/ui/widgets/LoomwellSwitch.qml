import QtQuick
import QtQuick.Controls
import Loomwell

// The app's on/off switch: the accent thumb on a tinted track when on, a muted thumb on the
// border colour when off.
Switch {
    id: control

    padding: 0
    implicitWidth: text ? implicitContentWidth : indicator.implicitWidth
    implicitHeight: Math.max(indicator.implicitHeight, text ? implicitContentHeight : 0)
    spacing: 12
    font: Theme.bodyMedium

    indicator: Rectangle {
        implicitWidth: 52
        implicitHeight: 32
        x: control.text ? control.width - width - control.rightPadding : control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: 16
        opacity: control.enabled ? 1 : 0.38
        color: control.checked ? Qt.rgba(Theme.primaryGold.r, Theme.primaryGold.g, Theme.primaryGold.b, 0.3) : Theme.border
        Behavior on color {
            ColorAnimation {
                duration: 150
            }
        }

        Rectangle {
            readonly property real size: control.checked || control.pressed ? 24 : 16
            width: size
            height: size
            radius: size / 2
            x: control.checked ? parent.width - width - (32 - size) / 2 : (32 - size) / 2
            y: (parent.height - height) / 2
            color: control.checked ? Theme.primaryGold : Theme.textTertiary
            Behavior on x {
                NumberAnimation {
                    duration: 150
                    easing.type: Easing.InOutQuad
                }
            }
        }
    }

    contentItem: ThemedText {
        text: control.text
        textStyle: "bodyMedium"
        color: Theme.textPrimary
        rightPadding: control.text ? control.indicator.width + control.spacing : 0
        verticalAlignment: Text.AlignVCenter
        visible: text !== ""
    }
}
