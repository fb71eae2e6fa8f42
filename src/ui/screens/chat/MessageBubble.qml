import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// One stored message: a centred notice for a system message; otherwise the bubble with its
// thinking, its text (or the editor), the footer, the alternatives' indicator and the actions.
Item {
    id: bubble

    property var messageId
    property string role
    property string content
    property string thinkingContent
    property int activeAlternativeIndex: 0
    property int tokenCount: 0
    property var createdAt
    property int alternativeCount: 0

    property string characterName
    property string userName
    property string avatarPath
    property bool showTokenCount: false
    property bool regenerable: false
    property bool canSwipe: false
    property bool canContinue: false
    property bool canFork: false
    // Role-play colouring replaces Markdown when the user has chosen colours for this theme.
    property bool syntaxColoring: false

    signal swipeRequested(int index)
    signal regenerateRequested
    signal continueRequested
    signal forkRequested
    signal editSaved(string text)
    signal editAndResendSaved(string text)
    signal deleteRequested

    readonly property bool fromUser: role === "user"
    readonly property bool isSystem: role === "system"
    readonly property string displayText: ChatText.replacePlaceholders(content, characterName, userName)
    readonly property real columnMaxWidth: Math.max(0, width * 0.85 - (fromUser ? 0 : 40))
    property bool editing: false

    function startEditing() {
        editor.text = bubble.content
        editing = true
        editor.forceActiveFocus()
    }

    // What a long press on the bubble offers.
    function openActions() {
        if (canFork)
            forkMenu.popup()
    }

    readonly property bool swipeable: role === "assistant" && canSwipe && alternativeCount >= 2

    // At the end of a sideways drag: a flick or a drag a third of the bubble wide.
    function finishSwipe(velocity, distance) {
        const far = frame.width / 3
        if ((velocity > 200 || distance > far) && activeAlternativeIndex > 0)
            swipeRequested(activeAlternativeIndex - 1)
        else if ((velocity < -200 || distance < -far) && activeAlternativeIndex < alternativeCount - 1)
            swipeRequested(activeAlternativeIndex + 1)
    }

    function saveEdit() {
        const trimmed = editor.text.trim()
        editing = false
        if (trimmed.length === 0 || trimmed === bubble.content)
            return
        if (fromUser)
            editAndResendSaved(trimmed)
        else
            editSaved(trimmed)
    }

    objectName: "messageBubble"
    implicitHeight: isSystem ? notice.height + 16 : messageRow.implicitHeight + 8

    // A system message: a quiet notice across the middle.
    Rectangle {
        id: notice
        visible: bubble.isSystem
        x: 32
        y: 8
        width: bubble.width - 64
        height: noticeText.implicitHeight + 16
        radius: 8
        color: Theme.alpha(Theme.surfaceBg, 0.7)
        border.width: 1
        border.color: Theme.alpha(Theme.border, 0.3)

        TextEdit {
            id: noticeText
            anchors.centerIn: parent
            width: parent.width - 24
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            horizontalAlignment: TextEdit.AlignHCenter
            text: bubble.isSystem ? bubble.displayText : ""
            font.family: Theme.bodySmall.family
            font.pixelSize: Theme.bodySmall.pixelSize
            font.italic: true
            color: Theme.textTertiary
        }
    }

    RowLayout {
        id: messageRow
        visible: !bubble.isSystem
        x: 16
        y: 4
        width: bubble.width - 32
        spacing: 8
        layoutDirection: bubble.fromUser ? Qt.RightToLeft : Qt.LeftToRight

        AvatarWidget {
            visible: bubble.role === "assistant"
            Layout.alignment: Qt.AlignTop
            size: 32
            imagePath: bubble.avatarPath
            name: bubble.characterName
        }

        // A positioner, not a layout: a nested layout here kept a stale height for the bubble
        // when its text arrived after the bubble was made (a new message), and the footer then
        // ran into the actions below.
        Column {
            id: column
            Layout.maximumWidth: bubble.columnMaxWidth
            Layout.alignment: bubble.fromUser ? Qt.AlignRight : Qt.AlignLeft
            spacing: 4

            ChatBubbleFrame {
                id: frame
                objectName: "bubbleFrame"
                fromUser: bubble.fromUser
                x: bubble.fromUser ? column.width - width : 0
                width: bubble.editing ? bubble.columnMaxWidth
                                      : Math.min(bubble.columnMaxWidth, body.implicitWidth + 24)
                height: implicitHeight
                implicitHeight: body.implicitHeight + 24

                ColumnLayout {
                    id: body
                    width: frame.width - 24
                    spacing: 0

                    ThinkingSection {
                        visible: bubble.thinkingContent.length > 0
                        Layout.fillWidth: true
                        thinking: bubble.thinkingContent
                        contentBlank: bubble.content.trim().length === 0
                    }

                    Loader {
                        id: contentLoader
                        objectName: "bubbleContent"
                        Layout.fillWidth: true
                        // The text's own height, which the Loader can miss (see ChatMarkdownBlock):
                        // the footer was then drawn over the last line.
                        Layout.preferredHeight: item ? item.implicitHeight : 0
                        visible: !bubble.editing
                        active: !bubble.editing
                        sourceComponent: bubble.syntaxColoring ? coloredText : markdownText
                    }

                    ColumnLayout {
                        visible: bubble.editing
                        Layout.fillWidth: true
                        spacing: 4

                        TextArea {
                            id: editor
                            objectName: "editField"
                            Layout.fillWidth: true
                            wrapMode: TextEdit.Wrap
                            selectByMouse: true
                            color: Theme.textPrimary
                            font: Theme.bodyLarge
                            padding: 8
                            background: Rectangle {
                                radius: 6
                                color: "transparent"
                                border.width: 1
                                border.color: editor.activeFocus ? Theme.primaryGold : Theme.border
                            }
                        }
                        RowLayout {
                            Layout.alignment: Qt.AlignRight
                            MessageActionButton {
                                objectName: "editCancel"
                                iconName: "close"
                                label: "Cancel"
                                onActivated: bubble.editing = false
                            }
                            MessageActionButton {
                                objectName: "editSave"
                                iconName: "check"
                                label: "Save"
                                onActivated: bubble.saveEdit()
                            }
                        }
                    }

                    Item {
                        implicitHeight: 4
                    }

                    Row {
                        objectName: "bubbleFooter"
                        spacing: 8
                        opacity: 0.7
                        ThemedText {
                            text: bubble.createdAt ? Qt.formatDateTime(bubble.createdAt, "HH:mm") : ""
                            font.family: Theme.labelSmall.family
                            font.pixelSize: 10
                            color: Theme.textTertiary
                        }
                        ThemedText {
                            visible: bubble.showTokenCount && bubble.tokenCount > 0
                            text: bubble.tokenCount + " tokens"
                            font.family: Theme.labelSmall.family
                            font.pixelSize: 10
                            color: Theme.textTertiary
                        }
                        ThemedText {
                            objectName: "alternativeCounter"
                            visible: bubble.alternativeCount > 1
                            text: (bubble.activeAlternativeIndex + 1) + "/" + bubble.alternativeCount
                            font.family: Theme.labelSmall.family
                            font.pixelSize: 10
                            color: Theme.primaryGold
                        }
                    }
                }

                // Beneath the text: a mouse drag that starts on the words selects them (the text
                // takes the press, so this never sees it), one that starts on the rest of the
                // bubble swipes.
                Item {
                    anchors.fill: parent
                    anchors.margins: -frame.padding
                    z: -1
                    enabled: !bubble.editing

                    DragHandler {
                        objectName: "swipeDragHandler"
                        enabled: bubble.swipeable
                        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
                        target: null
                        yAxis.enabled: false
                        onActiveChanged: if (!active) bubble.finishSwipe(centroid.velocity.x, translation.x)
                    }
                }

                // Over the text, which takes the press for itself: a handler below it would never
                // see a long press or a finger on the words. Neither handler here takes a mouse
                // press from the text: the long press only watches (a point handler never grabs),
                // and the swipe answers fingers only. Not while editing: the editor's field and
                // its Save and Cancel lie under them then.
                Item {
                    anchors.fill: parent
                    anchors.margins: -frame.padding
                    z: 1
                    enabled: !bubble.editing

                    PointHandler {
                        objectName: "forkPressHandler"
                        enabled: bubble.canFork
                        acceptedButtons: Qt.LeftButton
                        onActiveChanged: {
                            if (active)
                                holdTimer.restart()
                            else
                                holdTimer.stop()
                        }
                        onPointChanged: {
                            // Moving on is selecting (or swiping), not holding.
                            const moved = Qt.vector2d(point.position.x - point.pressPosition.x,
                                                      point.position.y - point.pressPosition.y)
                            if (moved.length() > Qt.styleHints.startDragDistance)
                                holdTimer.stop()
                        }
                    }

                    Timer {
                        id: holdTimer
                        interval: Qt.styleHints.mousePressAndHoldInterval
                        onTriggered: bubble.openActions()
                    }

                    DragHandler {
                        objectName: "swipeTouchHandler"
                        enabled: bubble.swipeable
                        acceptedDevices: PointerDevice.TouchScreen
                        target: null
                        yAxis.enabled: false
                        onActiveChanged: if (!active) bubble.finishSwipe(centroid.velocity.x, translation.x)
                    }
                }

                LoomwellMenu {
                    id: forkMenu
                    LoomwellMenuItem {
                        objectName: "forkMenuItem"
                        text: "Fork conversation"
                        iconName: "call_split"
                        height: 48
                        onTriggered: bubble.forkRequested()
                    }
                }
            }

            SwipeIndicator {
                visible: bubble.role === "assistant" && bubble.alternativeCount > 1 && bubble.canSwipe
                activeIndex: bubble.activeAlternativeIndex
                count: bubble.alternativeCount
                onSwiped: index => bubble.swipeRequested(index)
            }

            Row {
                objectName: "actionRow"
                x: bubble.fromUser ? column.width - width : 0
                spacing: 2
                visible: !bubble.editing

                MessageActionButton {
                    objectName: "editAction"
                    iconName: "edit"
                    label: "Edit"
                    onActivated: bubble.startEditing()
                }
                MessageActionButton {
                    objectName: "regenerateAction"
                    visible: bubble.regenerable
                    iconName: "refresh"
                    label: "Regenerate"
                    onActivated: bubble.regenerateRequested()
                }
                MessageActionButton {
                    objectName: "continueAction"
                    visible: bubble.regenerable && bubble.canContinue
                    iconName: "fast_forward"
                    label: "Continue"
                    onActivated: bubble.continueRequested()
                }
                MessageActionButton {
                    objectName: "copyAction"
                    iconName: "content_copy"
                    label: "Copy"
                    onActivated: ChatText.copyToClipboard(bubble.displayText)
                }
                MessageActionButton {
                    objectName: "deleteAction"
                    iconName: "delete_outline"
                    label: "Delete"
                    onActivated: bubble.deleteRequested()
                }
            }
        }

        Item {
            Layout.fillWidth: true
        }
    }

    Component {
        id: markdownText
        ChatMarkdown {
            text: bubble.displayText
        }
    }

    Component {
        id: coloredText
        SyntaxColoredText {
            sourceText: bubble.displayText
        }
    }
}
