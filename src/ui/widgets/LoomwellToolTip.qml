import QtQuick
import QtQuick.Controls
import Loomwell

// The app's tooltip: small text on the raised colour in an outlined box, kept up for twelve
// seconds. Attach it with `LoomwellToolTip { text: ...; visible: someButton.hovered }`.
ToolTip {
    id: tip

    timeout: 12000
    delay: 500
    padding: 8
    font: Theme.bodySmall

    contentItem: ThemedText {
        text: tip.text
        font: tip.font
        color: Theme.textPrimary
        wrapMode: Text.WordWrap
    }

    background: Rectangle {
        radius: 8
        color: Theme.elevatedBg
        border.width: 1
        border.color: Theme.border
    }
}
