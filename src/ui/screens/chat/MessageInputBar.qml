import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// The strip below the messages: a growing text field, the ghostwrite button and the send button
// that becomes a stop button while a reply is being written. Sending and ghostwriting are the
// screen's business; the bar only keeps the text until the screen says it was taken.
Rectangle {
    id: bar

    // The screen answers each request with sendFinished(accepted) / ghostwriteFinished(text).
    signal sendRequested(string text)
    signal ghostwriteRequested(string draft)
    signal stopRequested

    property bool busy: false
    property bool ghostwriteAvailable: false
    property bool canStop: false
    property alias text: field.text
    readonly property bool hasText: field.text.trim().length > 0
    property bool sending: false
    property bool ghostwriting: false
    readonly property bool canAct: hasText && !busy && !sending && !ghostwriting

    function send() {
        const trimmed = field.text.trim()
        if (trimmed.length === 0 || busy || sending || ghostwriting)
            return
        sending = true
        sendRequested(trimmed)
    }

    function sendFinished(accepted) {
        sending = false
        if (accepted) {
            field.text = ""
            field.forceActiveFocus()
        }
    }

    function ghostwrite() {
        const trimmed = field.text.trim()
        if (trimmed.length === 0 || busy || sending || ghostwriting)
            return
        ghostwriting = true
        ghostwriteRequested(trimmed)
    }

    function ghostwriteFinished(result) {
        ghostwriting = false
        if (result && result.trim().length > 0) {
            field.text = result
            field.cursorPosition = field.length
            field.forceActiveFocus()
        }
    }

    objectName: "messageInputBar"
    color: Theme.surfaceBg
    implicitHeight: row.implicitHeight + 16

    Rectangle {
        anchors.top: parent.top
        width: parent.width
        height: 0.5
        color: Theme.divider
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignBottom
            implicitHeight: Math.min(120, scroller.implicitHeight) + 4
            radius: 16
            color: Theme.cardBg
            border.width: 1
            border.color: field.activeFocus ? Theme.primaryGold : Theme.border

            ScrollView {
                id: scroller
                anchors.fill: parent
                anchors.margins: 2
                implicitHeight: Math.min(field.implicitHeight, 5 * field.font.pixelSize * 1.4 + 20)

                TextArea {
                    id: field
                    objectName: "messageField"
                    placeholderText: "Write a message..."
                    placeholderTextColor: Theme.textTertiary
                    color: Theme.textPrimary
                    font.family: Theme.bodyLarge.family
                    font.pixelSize: 15
                    wrapMode: TextEdit.Wrap
                    enabled: !bar.ghostwriting
                    selectByMouse: true
                    leftPadding: 14
                    rightPadding: 14
                    topPadding: 10
                    bottomPadding: 10
                    background: null
                    Accessible.name: "Message"

                    Keys.onPressed: event => {
                        if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                                && !(event.modifiers & Qt.ShiftModifier)) {
                            if (!event.isAutoRepeat)
                                bar.send()
                            event.accepted = true
                        }
                    }
                }
            }
        }

        Item {
            visible: bar.ghostwriteAvailable && !bar.busy
            implicitWidth: 8
        }

        ChatRoundButton {
            objectName: "ghostwriteButton"
            visible: bar.ghostwriteAvailable && !bar.busy
            Layout.alignment: Qt.AlignBottom
            toolTip: "Ghostwrite draft"
            iconName: "auto_fix_high"
            actionEnabled: bar.canAct
            fill: actionEnabled ? Theme.alpha(Theme.primaryGold, 0.16) : Theme.cardBg
            outline: actionEnabled ? Theme.alpha(Theme.primaryGold, 0.45) : Theme.border
            iconColor: actionEnabled ? Theme.primaryGold : Theme.textTertiary
            spinning: bar.ghostwriting
            onActivated: bar.ghostwrite()
        }

        Item {
            implicitWidth: bar.ghostwriteAvailable && !bar.busy ? 4 : 8
        }

        ChatRoundButton {
            objectName: "sendButton"
            visible: !bar.busy
            Layout.alignment: Qt.AlignBottom
            toolTip: "Send"
            iconName: "arrow_upward"
            actionEnabled: bar.canAct
            fill: actionEnabled ? Theme.primaryGold : Theme.cardBg
            outline: actionEnabled ? Theme.primaryGold : Theme.border
            iconColor: actionEnabled ? Theme.scaffoldBg : Theme.textTertiary
            onActivated: bar.send()
        }

        ChatRoundButton {
            objectName: "stopButton"
            visible: bar.busy
            Layout.alignment: Qt.AlignBottom
            toolTip: "Stop"
            iconName: "stop"
            actionEnabled: true
            fill: Theme.alpha(Theme.error, 0.15)
            outline: Theme.alpha(Theme.error, 0.4)
            iconColor: Theme.error
            onActivated: {
                if (bar.canStop)
                    bar.stopRequested()
            }
        }
    }
}
