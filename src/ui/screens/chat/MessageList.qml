import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// The conversation: the stored messages (only the visible ones exist), then the reply being
// written. It follows new content while the user is near the end and stays put otherwise;
// scrolling to the top brings in older messages.
ListView {
    id: list

    property var screenModel
    // Within 80 pixels of the end: new content scrolls into view.
    property bool nearBottom: true
    // The entering messages that have played their entry animation: a row built again after
    // scrolling away does not play it twice.
    property var shownIds: ({})
    property int entryAnimationsStarted: 0
    property bool seeded: false
    // While a reply streams in and the user has not moved away from the end, the view keeps
    // the growing reply in view (when the display settings ask for it).
    property bool followStream: false
    // From opening on, the list keeps its end in view while the bubbles settle their heights
    // (text wraps once a bubble knows its width, so the first layout is not the last; a busy
    // machine may take a while). The user moving the list or a generation starting ends it:
    // from then on the stream is followed only while near the end.
    property bool pinnedToEnd: false
    // False until the opening chat's list has been put at its end (see onRefreshed).
    property bool rowsReady: false
    // A stand-in row's height: about a short bubble's, so the list's first layout places as
    // many rows as it will need.
    readonly property real standInHeight: 140

    // A message to open the chat at (a search result) instead of the newest one: older pages
    // are read in until it is loaded, then it stands in the middle, highlighted for a moment.
    property var focusMessageId: 0
    property bool focusDone: false
    property bool focusAsked: false
    property var highlightedId: 0

    signal forkRequested(var messageId)
    signal deleteRequested(var messageId)

    readonly property var messagesModel: screenModel ? screenModel.messages : null
    readonly property int lastAssistantIndex: messagesModel ? messagesModel.lastAssistantIndex : -1

    // Retry stands below the newest message while it is the user's and nothing is generating.
    readonly property bool retryShown: !!screenModel && !screenModel.streamingShown && count > 0
                                       && !!messagesModel && messagesModel.lastMessageRole === "user"
    // How much of the list's bottom Retry takes while it is in view (0 when it is not), so that
    // the window's notices can keep clear of it.
    readonly property real retryClearance: {
        const retry = footerItem ? footerItem.retry : null
        if (!retryShown || !retry)
            return 0
        const top = footerItem.y + retry.y - contentY
        return top < height ? height - Math.max(top, 0) : 0
    }

    // A failed or stopped reply leaves Retry as the way on: it comes into view whole, and stays
    // so while the rows above it settle their heights, until the user moves the list. (Opening
    // a chat puts its end in view anyway, and a search result is left where it stands.)
    property bool holdingRetry: false
    onRetryShownChanged: {
        holdingRetry = retryShown && seeded && !pinnedToEnd && highlightedId === 0
        if (holdingRetry)
            Qt.callLater(revealRetry)
    }
    Connections {
        target: list
        function onContentHeightChanged() {
            if (list.holdingRetry)
                Qt.callLater(list.revealRetry)
        }
        function onMovementStarted() {
            list.holdingRetry = false
        }
    }

    function revealRetry() {
        const retry = footerItem ? footerItem.retry : null
        if (!holdingRetry || !retry || moving)
            return
        forceLayout()
        const bottom = footerItem.y + retry.y + retry.height + bottomMargin
        if (bottom <= contentY + height)
            return
        scrollAnimation.stop()
        const target = Math.min(bottom - height, contentHeight + originY + bottomMargin - height)
        if (App.reduceAnimations) {
            contentY = target
            return
        }
        scrollAnimation.to = target
        scrollAnimation.restart()
    }

    function scrollToBottom() {
        if (pinnedToEnd) {
            keepEndInView()
            return
        }
        Qt.callLater(() => {
            if (list.count === 0 && !list.footerItem)
                return
            if (App.reduceAnimations) {
                list.positionViewAtEnd()
                return
            }
            scrollAnimation.to = Math.max(list.originY, list.contentHeight + list.originY - list.height
                                          + list.bottomMargin + list.topMargin)
            scrollAnimation.restart()
        })
    }

    function followEnd() {
        Qt.callLater(() => {
            if (list.followStream && !list.moving) {
                scrollAnimation.stop()
                list.positionViewAtEnd()
            }
        })
    }

    // The actions a long press on the newest reply offers.
    function openLastReplyActions() {
        const entry = itemAtIndex(lastAssistantIndex)
        if (entry && entry.bubble)
            entry.bubble.openActions()
    }

    // True while the focus is being sought (a page is on its way) or has been put in view.
    function seekFocus() {
        if (focusDone || !focusMessageId || !messagesModel)
            return false
        const row = messagesModel.rowOfMessage(focusMessageId)
        if (row >= 0) {
            focusDone = true
            rowsReady = true
            positionViewAtIndex(row, ListView.Center)
            highlightedId = focusMessageId
            focusSettle.remaining = 8
            focusSettle.restart()
            highlightEnd.restart()
            return true
        }
        if (!focusAsked) {
            focusAsked = true
            messagesModel.loadThrough(focusMessageId)
            return true
        }
        // Gone since the search: the chat opens as usual.
        focusDone = true
        return false
    }

    // True once per id: the first time a bubble for it is built.
    function markShown(messageId) {
        if (shownIds[messageId])
            return false
        shownIds[messageId] = true
        return true
    }

    objectName: "messageList"
    model: messagesModel
    clip: true
    topMargin: 8
    bottomMargin: 8
    spacing: 0
    reuseItems: false
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {
        onPressedChanged: {
            if (pressed)
                list.pinnedToEnd = false
        }
    }

    // The bubbles around the focused message settle their heights over the first frames; it
    // is put back in the middle until they have, unless the user has taken the list.
    Timer {
        id: focusSettle
        property int remaining: 0
        interval: 60
        repeat: true
        onTriggered: {
            const row = list.messagesModel ? list.messagesModel.rowOfMessage(list.highlightedId) : -1
            if (--remaining <= 0 || row < 0 || list.moving) {
                stop()
                return
            }
            list.positionViewAtIndex(row, ListView.Center)
        }
    }

    Timer {
        id: highlightEnd
        interval: 2000
        onTriggered: list.highlightedId = 0
    }

    NumberAnimation {
        id: scrollAnimation
        target: list
        property: "contentY"
        duration: 250
        easing.type: Easing.OutCubic
    }

    function keepEndInView() {
        if (pinnedToEnd && !moving)
            Qt.callLater(() => {
                if (list.pinnedToEnd && !list.moving) {
                    // An animation aimed at an earlier end would carry the list away from it.
                    scrollAnimation.stop()
                    list.positionViewAtEnd()
                }
            })
    }

    onContentHeightChanged: {
        keepEndInView()
        if (followStream)
            followEnd()
    }
    onHeightChanged: keepEndInView()
    onMovementStarted: {
        pinnedToEnd = false
        followStream = false
    }
    onMovementEnded: {
        if (nearBottom && screenModel && screenModel.streamingShown && App.settings.autoScroll)
            followStream = true
    }

    onContentYChanged: {
        const near = contentY + height >= contentHeight + originY - 80
        if (near !== nearBottom)
            nearBottom = near
        // Not while pinned: the list passes its top on the way to the end when a chat opens,
        // and the newest messages are what the user is looking at then.
        if (!pinnedToEnd && messagesModel && messagesModel.hasOlder && !messagesModel.loading
                && contentY - originY < height)
            messagesModel.loadOlder()
    }

    onCountChanged: {
        if (seeded && nearBottom && App.settings.autoScroll)
            scrollToBottom()
    }

    Connections {
        target: list.messagesModel
        ignoreUnknownSignals: true
        function onRefreshed() {
            if (!list.seeded && list.seekFocus()) {
                list.seeded = list.focusDone
                return
            }
            if (list.seeded)
                return
            // Opening a chat starts at the newest message.
            list.seeded = true
            list.pinnedToEnd = true
            // Rows are stand-ins until the list stands at its end: laying out the first rows
            // of the page on the way there costs next to nothing, and only the bubbles at the
            // end are made.
            list.positionViewAtEnd()
            list.rowsReady = true
            list.keepEndInView()
        }
    }

    Connections {
        target: list.screenModel || null
        ignoreUnknownSignals: true
        function onGenerationChanged() {
            const model = list.screenModel
            if (model.isGenerating)
                list.pinnedToEnd = false
            if (!model.streamingShown) {
                list.followStream = false
            } else if (!list.followStream && list.nearBottom && App.settings.autoScroll) {
                list.followStream = true
                list.followEnd()
            }
        }
    }

    delegate: Item {
        id: entry

        required property int index
        required property var messageId
        required property string role
        required property string content
        required property string thinkingContent
        required property int activeAlternativeIndex
        required property int tokenCount
        required property var createdAt
        required property int alternativeCount
        required property bool entering
        // The bubble, once made.
        property Item bubble: null

        width: list.width
        implicitHeight: bubbleLoader.item ? bubbleLoader.item.implicitHeight : list.standInHeight
        height: implicitHeight

        // The message a search result opened, for a moment.
        Rectangle {
            objectName: "focusHighlight"
            z: 1
            anchors.fill: parent
            anchors.margins: 2
            radius: 8
            color: Theme.primaryGold
            opacity: list.highlightedId !== 0 && list.highlightedId === entry.messageId ? 0.16 : 0
            visible: opacity > 0
            Behavior on opacity {
                NumberAnimation {
                    duration: App.reduceAnimations ? 0 : 400
                }
            }
        }

        Loader {
            id: bubbleLoader
            width: entry.width
            // A row the list has let go of has no parent any more; it makes nothing.
            active: list.rowsReady && entry.parent !== null
            sourceComponent: MessageEntryAnimation {
                width: entry.width
                skip: !entry.entering || !list.markShown(entry.messageId)
                onStarted: list.entryAnimationsStarted++

                MessageBubble {
                    id: messageBubble
                    width: entry.width
                    Component.onCompleted: entry.bubble = messageBubble
                    messageId: entry.messageId
                    role: entry.role
                    content: entry.content
                    thinkingContent: entry.thinkingContent
                    activeAlternativeIndex: entry.activeAlternativeIndex
                    tokenCount: entry.tokenCount
                    createdAt: entry.createdAt
                    alternativeCount: entry.alternativeCount
                    characterName: list.screenModel.characterName
                    userName: list.screenModel.userName
                    avatarPath: list.screenModel.avatarPath
                    showTokenCount: App.settings.showTokenCount
                    syntaxColoring: ChatText.syntaxColoring
                    readonly property bool isLast: entry.index === list.count - 1
                    regenerable: entry.index === list.lastAssistantIndex && !list.screenModel.streamingShown
                    canSwipe: isLast
                    canContinue: isLast && list.screenModel.promptReady
                    canFork: entry.role === "assistant"
                    onSwipeRequested: index => list.screenModel.switchAlternative(index, entry.messageId)
                    onRegenerateRequested: {
                        list.screenModel.regenerate()
                        list.nearBottom = true
                    }
                    onContinueRequested: {
                        list.screenModel.continueWriting()
                        list.nearBottom = true
                    }
                    onForkRequested: list.forkRequested(entry.messageId)
                    onEditSaved: text => list.screenModel.editMessage(entry.messageId, text)
                    onEditAndResendSaved: text => {
                        list.screenModel.editAndResend(entry.messageId, text)
                        list.nearBottom = true
                    }
                    onDeleteRequested: list.deleteRequested(entry.messageId)
                }
            }
        }
    }

    footer: Column {
        readonly property Item retry: retryButton

        width: list.width

        Loader {
            width: parent.width
            active: !!list.screenModel && list.screenModel.streamingShown
            sourceComponent: !!list.screenModel && list.screenModel.streamingContent.length === 0
                             && list.screenModel.streamingThinking.length === 0 ? typing : streaming
        }

        LoomwellButton {
            id: retryButton
            objectName: "retryButton"
            visible: list.retryShown
            x: 16
            width: parent.width - 32
            text: "Retry"
            iconName: "refresh"
            variant: "secondary"
            onClicked: {
                list.screenModel.retry()
                list.nearBottom = true
            }
        }
    }

    Component {
        id: typing
        TypingIndicator {}
    }

    Component {
        id: streaming
        StreamingBubble {
            thinking: list.screenModel.streamingThinking
            content: ChatText.replacePlaceholders(list.screenModel.streamingContent,
                                                  list.screenModel.characterName, list.screenModel.userName)
            characterName: list.screenModel.characterName
            avatarPath: list.screenModel.avatarPath
        }
    }
}
