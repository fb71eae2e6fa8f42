import QtQuick
import QtQuick.Controls
import Loomwell

// Asks the window's confirmations (App.confirmations) in one dialog drawn above pages and
// sheets.
LoomwellDialog {
    id: host

    // The question shown, so that a dismissal of an older one leaves a newer one open.
    property int questionId: 0

    objectName: "confirmDialog"
    // Above sheets, below the notices.
    z: 900

    Connections {
        target: App.confirmations
        function onRequested(id, title, message, action) {
            host.questionId = id
            host.confirm(title, message, action).then(yes => App.confirmations.answer(id, yes))
        }
        function onDismissed(id) {
            if (id === host.questionId)
                host.close()
        }
    }
}
