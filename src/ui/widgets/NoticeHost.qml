import QtQuick
import QtQuick.Controls
import Loomwell

// Shows the window's notices (App.notices) in one snackbar drawn above pages, sheets and
// dialogs, so a notice raised under an open sheet or just before a change of page stays in
// view.
Popup {
    id: host

    objectName: "noticeHost"
    parent: Overlay.overlay
    // Above every sheet and dialog, which keep the default stacking.
    z: 1000
    // Only the notice itself: a popup takes the presses on all of its area, and what the page
    // keeps clear below it (the input bar, Retry) must answer while a notice shows.
    readonly property real margin: 16
    x: margin
    y: parent ? parent.height - height - (App.notices.bottomInset > 0 ? App.notices.bottomInset : margin) : 0
    width: parent ? parent.width - 2 * margin : 360
    height: snackbar.height
    padding: 0
    modal: false
    focus: false
    closePolicy: Popup.NoAutoClose
    background: null

    Snackbar {
        id: snackbar
        anchors.margins: 0
        bottomMargin: 0
        onVisibleChanged: if (!visible) host.close()
    }

    Connections {
        target: App.notices
        function onRaised(icon, title, message, tone, durationMs) {
            const colours = [Theme.elevatedBg, Theme.success, Theme.warning, Theme.error]
            snackbar.showDetailed(icon, title, message, colours[tone] || Theme.elevatedBg, durationMs)
            host.open()
        }
    }
}
