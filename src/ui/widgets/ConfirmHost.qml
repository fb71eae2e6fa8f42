import QtQuick
import QtQuick.Controls
import Loomwell

// Asks the window's confirmations (App.confirmations) in one dialog drawn above pages and
// sheets.
LoomwellDialog {
    id: host

    objectName: "confirmDialog"
    // Above sheets, below the notices.
    z: 900

    Connections {
        target: App.confirmations
        function onRequested(id, title, message, action) {
            host.confirm(title, message, action).then(yes => App.confirmations.answer(id, yes))
        }
    }
}
