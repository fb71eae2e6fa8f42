import QtQuick
import QtQuick.Layouts
import Loomwell

// A settings screen with a lazily saved model name and prompt: the text is saved when both
// fields have lost focus and, before the screen closes, on the way out.
SettingsScreen {
    id: screen

    property alias target: text.target
    readonly property alias text: text

    // Called when a field's focus changes: once neither has it (the focus did not just move
    // from one to the other), the text is saved.
    function focusMoved(modelCard, promptCard) {
        Qt.callLater(() => {
            if (!modelCard.fieldFocused && !promptCard.fieldFocused)
                text.saveText()
        })
    }

    loadingRows: 3
    viewModel: SettingsTextModel {
        id: text
        onReadyToLeave: screen.finishLeaving()
    }
    leaveGuard: close => {
        screen.pendingLeave = close
        text.saveAndLeave()
    }
}
