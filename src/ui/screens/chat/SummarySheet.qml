import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// One chat's running summary in a bottom sheet: switch it on or off for the chat, read and edit
// it, ask for a new one now, or clear it. Outcomes are handed to the chat screen as snackbars.
Popup {
    id: sheet

    property int chatId: 0
    // Share of the window's height the sheet takes; the handle drags it.
    property real extent: 0.7
    property bool editing: false
    readonly property SummarySheetModel model: summary

    // `failure` picks the error colour; `duration` is in milliseconds, 0 for the usual time.
    signal snackbar(string text, bool failure, int duration)

    parent: Overlay.overlay
    modal: true
    padding: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height * extent : 0
    x: 0
    y: parent ? parent.height - height : 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onAboutToShow: {
        extent = 0.7
        editing = false
    }

    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.54)
    }

    background: RoundedBox {
        topLeftRadius: 20
        topRightRadius: 20
        color: Theme.surfaceBg
    }

    SummarySheetModel {
        id: summary
        chatId: sheet.chatId
        // A result that arrives after the sheet closed is not shown.
        onFinished: (text, success) => {
            if (sheet.opened)
                sheet.snackbar(text, !success, 0)
        }
        onContentSaved: {
            if (sheet.opened)
                sheet.editing = false
        }
        onFailed: text => {
            if (sheet.opened)
                sheet.snackbar(text, true, 0)
        }
        onClearFinished: (success, text) => {
            if (!sheet.opened)
                return
            if (success) {
                sheet.close()
                sheet.snackbar(text, false, 4000)
            } else {
                sheet.snackbar(text, true, 0)
            }
        }
    }

    function confirmClear() {
        App.confirm("Clear Summary?", "This will remove the current summary text. You can generate a new one at any time.", "Clear", confirmed => {
            if (confirmed && sheet.opened)
                summary.clearSummary()
        })
    }

    contentItem: ColumnLayout {
        spacing: 0

        Item {
            id: handleArea
            Layout.fillWidth: true
            Layout.preferredHeight: 24

            Rectangle {
                anchors.centerIn: parent
                width: 36
                height: 4
                radius: 2
                color: Theme.border
            }

            DragHandler {
                id: drag
                target: null
                yAxis.enabled: true
                xAxis.enabled: false
                property real startExtent: 0.7
                onActiveChanged: {
                    if (active) {
                        startExtent = sheet.extent
                    } else if (sheet.parent && startExtent - translation.y / sheet.parent.height < 0.3) {
                        sheet.close()
                    }
                }
                onTranslationChanged: {
                    if (active && sheet.parent)
                        sheet.extent = Math.max(0.4, Math.min(0.95, startExtent - translation.y / sheet.parent.height))
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 12
            spacing: 8

            MaterialIcon {
                name: "summarize"
                size: 24
                color: Theme.primaryGold
            }
            ThemedText {
                Layout.fillWidth: true
                text: "Context Summary"
                textStyle: "titleMedium"
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.divider
        }

        Flickable {
            id: body
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentHeight: column.implicitHeight + 32
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: column
                x: 16
                y: 16
                width: body.width - 32
                spacing: 16

                LoomwellCard {
                    Layout.fillWidth: true

                    RowLayout {
                        width: parent.width
                        spacing: 12

                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 4

                            ThemedText {
                                Layout.fillWidth: true
                                text: "Enable for this chat"
                                textStyle: "titleSmall"
                            }
                            ThemedText {
                                Layout.fillWidth: true
                                text: "Uses a separate AI request for older messages; recent messages stay in chat context"
                                textStyle: "bodySmall"
                                wrapMode: Text.WordWrap
                            }
                        }

                        LoomwellSwitch {
                            id: enableSwitch
                            objectName: "summaryEnableSwitch"
                            checked: summary.enabled
                            onToggled: {
                                summary.setEnabled(checked)
                                // The stored row decides; it comes back through the watch.
                                checked = Qt.binding(() => summary.enabled)
                            }
                        }
                    }
                }

                SummaryEditor {
                    id: editor
                    Layout.fillWidth: true
                    visible: sheet.editing
                    onCancelled: sheet.editing = false
                    onSaved: text => summary.saveContent(text)
                }

                SummaryDisplay {
                    Layout.fillWidth: true
                    visible: !sheet.editing
                    content: summary.content
                }

                SummaryActions {
                    Layout.fillWidth: true
                    hasContent: summary.content !== ""
                    busy: summary.busy
                    onEditRequested: {
                        editor.text = summary.content
                        sheet.editing = true
                    }
                    onSummarizeRequested: summary.summarizeNow()
                    onClearRequested: sheet.confirmClear()
                }

                ThemedText {
                    objectName: "summaryInfoLine"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    textStyle: "labelSmall"
                    color: Theme.textTertiary
                    text: summary.lastSummarizedText === "" ? "Never summarized" : "Last updated: " + summary.lastSummarizedText
                }
            }
        }
    }
}
