import QtQuick
import Loomwell

// One entry of a settings section: a tile that opens a route (or does `action`), with the
// section's divider above it when it is not the first.
SettingTile {
    id: entry

    // The route it opens; empty for an entry that only informs or runs `action`.
    property string route
    property var action: null
    // Every entry of a section but its first (the one at the top of the card) has a divider
    // above it.
    readonly property bool dividerAbove: y > 0

    width: parent ? parent.width : 0
    tappable: route.length > 0 || typeof action === "function"
    showChevron: tappable
    onTapped: {
        if (typeof action === "function")
            action()
        else if (route.length > 0)
            Navigation.pushNamed(route)
    }

    Rectangle {
        visible: entry.dividerAbove
        x: 56
        width: entry.width - 56
        height: 1
        color: Theme.alpha(Theme.border, 0.6)
    }
}
