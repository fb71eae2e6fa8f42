import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// What the model receives for a chat: the next request, built the way a reply would build it
// but not sent, or the last request that left. Each block against the budget, the messages with
// their roles, the history left out and every lorebook entry with why it is in or out.
ScreenPage {
    id: screen

    property var route
    readonly property var chatId: route && route.arguments ? Number(route.arguments.chatId) : 0

    function copyJson() {
        ChatText.copyToClipboard(inspector.requestJson())
        inspector.confirmCopied()
    }

    objectName: "promptInspectorScreen"
    title: "Inspect Prompt"
    viewModel: PromptInspectorModel {
        id: inspector
        chatId: screen.chatId
    }
    // The lower parts, for the screenshot tool.
    surfaces: ({
            "lore": () => flick.contentY = Math.max(0, flick.contentHeight - flick.height)
        })
    actions: [
        IconButton {
            objectName: "inspectorRefresh"
            iconName: "refresh"
            label: "Refresh"
            onClicked: inspector.reload()
        },
        IconButton {
            objectName: "inspectorCopyJson"
            iconName: "content_copy"
            label: "Copy as JSON"
            enabled: screen.ready
            onClicked: screen.copyJson()
        }
    ]

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: page.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: page
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                LoomwellChip {
                    objectName: "inspectorNext"
                    text: "Next request"
                    iconName: "schedule_send"
                    selected: !inspector.showLastSent
                    tappable: true
                    onTapped: inspector.showLastSent = false
                }
                LoomwellChip {
                    objectName: "inspectorLastSent"
                    text: inspector.hasLastSent ? "Last sent · " + inspector.sentAtText : "Last sent"
                    iconName: "history"
                    selected: inspector.showLastSent
                    tappable: inspector.hasLastSent
                    opacity: inspector.hasLastSent ? 1 : 0.5
                    onTapped: inspector.showLastSent = true
                }
                Item {
                    Layout.fillWidth: true
                }
            }

            ThemedText {
                Layout.fillWidth: true
                visible: !inspector.hasLastSent
                text: "Nothing sent from this chat since the app started."
                textStyle: "bodySmall"
                color: Theme.textTertiary
                wrapMode: Text.WordWrap
            }

            Rectangle {
                Layout.fillWidth: true
                visible: inspector.warning !== ""
                implicitHeight: warningText.implicitHeight + 24
                radius: 12
                color: Theme.alpha(Theme.warning, 0.10)
                border.width: 0.5
                border.color: Theme.alpha(Theme.warning, 0.4)
                ThemedText {
                    id: warningText
                    anchors.fill: parent
                    anchors.margins: 12
                    text: inspector.warning
                    textStyle: "bodySmall"
                    color: Theme.textPrimary
                    wrapMode: Text.WordWrap
                }
            }

            InspectorSection {
                objectName: "inspectorBudget"
                title: "Token budget"
                iconName: "data_usage"
                PromptBudgetBars {
                    Layout.fillWidth: true
                    blocks: inspector.blocks
                    totalTokens: inspector.totalTokens
                    budget: inspector.promptBudget
                    replyTokens: inspector.maxTokens
                }
            }

            InspectorSection {
                objectName: "inspectorMessages"
                title: "Messages (" + inspector.messages.length + ")"
                iconName: "forum"
                Repeater {
                    model: inspector.messages
                    delegate: ColumnLayout {
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: 4
                        RowLayout {
                            Layout.fillWidth: true
                            ThemedText {
                                Layout.fillWidth: true
                                text: modelData.role
                                textStyle: "labelSmall"
                                font.capitalization: Font.AllUppercase
                                color: modelData.role === "system" ? Theme.textTertiary : Theme.primaryGold
                            }
                            ThemedText {
                                text: "~" + modelData.tokens
                                textStyle: "labelSmall"
                                color: Theme.textTertiary
                            }
                        }
                        ThemedText {
                            Layout.fillWidth: true
                            text: modelData.content
                            textStyle: "bodySmall"
                            color: Theme.textSecondary
                            wrapMode: Text.Wrap
                            maximumLineCount: 8
                            elide: Text.ElideRight
                        }
                    }
                }
            }

            InspectorSection {
                objectName: "inspectorLeftOut"
                title: "Left out of the history (" + inspector.leftOutCount + ")"
                iconName: "content_cut"
                ThemedText {
                    visible: inspector.leftOutCount === 0
                    text: "The whole history fits."
                    textStyle: "bodySmall"
                    color: Theme.textTertiary
                }
                ThemedText {
                    visible: inspector.leftOutCount > inspector.leftOut.length
                    text: (inspector.leftOutCount - inspector.leftOut.length) + " older messages left out too"
                    textStyle: "bodySmall"
                    color: Theme.textTertiary
                }
                Repeater {
                    model: inspector.leftOut
                    delegate: RowLayout {
                        required property var modelData
                        Layout.fillWidth: true
                        ThemedText {
                            text: modelData.role
                            textStyle: "labelSmall"
                            font.capitalization: Font.AllUppercase
                            color: Theme.primaryGold
                        }
                        ThemedText {
                            Layout.fillWidth: true
                            text: modelData.reason
                            textStyle: "bodySmall"
                            color: Theme.textSecondary
                            elide: Text.ElideRight
                        }
                        ThemedText {
                            text: "~" + modelData.tokens
                            textStyle: "labelSmall"
                            color: Theme.textTertiary
                        }
                    }
                }
            }

            InspectorSection {
                objectName: "inspectorLore"
                title: "Lore entries (" + inspector.loreEntries.length + ")"
                iconName: "auto_stories"
                ThemedText {
                    visible: inspector.loreEntries.length === 0
                    text: "No lorebook applies to this chat."
                    textStyle: "bodySmall"
                    color: Theme.textTertiary
                }
                Repeater {
                    model: inspector.loreEntries
                    delegate: RowLayout {
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: 10
                        MaterialIcon {
                            Layout.alignment: Qt.AlignTop
                            name: modelData.included ? "check_circle" : "remove_circle_outline"
                            size: 18
                            color: modelData.included ? Theme.success : Theme.textTertiary
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            ThemedText {
                                Layout.fillWidth: true
                                text: (modelData.name || "Untitled entry") + "  ·  " + modelData.lorebook
                                textStyle: "bodySmall"
                                color: modelData.included ? Theme.textPrimary : Theme.textSecondary
                                elide: Text.ElideRight
                            }
                            ThemedText {
                                Layout.fillWidth: true
                                text: modelData.reason
                                textStyle: "labelSmall"
                                color: Theme.textTertiary
                                wrapMode: Text.WordWrap
                            }
                        }
                        ThemedText {
                            Layout.alignment: Qt.AlignTop
                            text: "~" + modelData.tokens
                            textStyle: "labelSmall"
                            color: Theme.textTertiary
                        }
                    }
                }
            }
        }
    }
}
