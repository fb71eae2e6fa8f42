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
    x: 0
    y: parent ? parent.height - height : 0
    width: parent ? parent.width : 360
    height: snackbar.height + snackbar.bottomMargin
    padding: 0
    modal: false
    focus: false
    closePolicy: Popup.NoAutoClose
    background: null

    Snackbar {
        id: snackbar
        bottomMargin: App.notices.bottomInset > 0 ? App.notices.bottomInset : 16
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
