import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// One conversation: the character in the bar, the messages with the reply being written, the
// context bar and the input bar. What to generate and store is the view model's business; the
// screen decides what shows and when to scroll.
ScreenPage {
    id: screen

    property var route
    readonly property var chatId: route && route.arguments ? Number(route.arguments.chatId) : 0

    objectName: "chatScreen"
    title: chat.status === ScreenModel.Error ? "Chat" : chat.title
    viewModel: chat
    loadingPlaceholder: ShimmerChatLoading {}
    // The window's notices keep clear of the bars below the list and of Retry while it shows:
    // a failure's notice never covers the way out of it.
    noticeInset: inputBar.visible ? body.height - messageList.height + messageList.retryClearance + 12 : 0
    surfaces: ({
                   "options": () => optionsSheet.open(),
                   "summary": () => summarySheet.open(),
                   "message-actions": () => messageList.openLastReplyActions(),
                   "persona-picker": () => optionsSheet.personaRequested(),
                   "prompt-picker": () => optionsSheet.systemPromptRequested(),
                   "lorebook-picker": () => optionsSheet.lorebooksRequested(),
                   "active-entries": () => optionsSheet.activeEntriesRequested()
               })

    // The avatar and the name in the bar.
    titleContent: RowLayout {
        spacing: 10
        AvatarWidget {
            size: 32
            imagePath: chat.avatarPath
            name: chat.title
        }
        ThemedText {
            objectName: "chatTitle"
            Layout.fillWidth: true
            textStyle: "titleMedium"
            text: screen.title
            elide: Text.ElideRight
        }
    }

    actions: ToolButton {
        objectName: "chatOptionsButton"
        visible: chat.status !== ScreenModel.Error
        width: 48
        height: 48
        Accessible.name: "Chat options"
        onClicked: optionsSheet.open()
        contentItem: MaterialIcon {
            name: "more_vert"
            size: 22
            color: Theme.textPrimary
        }
        background: Rectangle {
            radius: 24
            color: Theme.textPrimary
            opacity: parent.pressed ? 0.12 : parent.hovered ? 0.06 : 0
        }
        LoomwellToolTip {
            visible: parent.hovered
            text: "Chat options"
        }
    }

    ChatScreenModel {
        id: chat
        chatId: screen.chatId

        onSendFinished: accepted => {
            inputBar.sendFinished(accepted)
            if (accepted) {
                messageList.nearBottom = true
                messageList.scrollToBottom()
            }
        }
        onGhostwriteFinished: text => inputBar.ghostwriteFinished(text)
        onForked: newChatId => {
            App.notices.showSuccess("Forked conversation created", 4000)
            Navigation.replace(Navigation.locationFor("chat", { "chatId": newChatId }))
        }
        onWarningRaised: text => App.notices.showWarning(text, 6000)
    }

    ChatOptionsModel {
        id: options
        chatId: screen.chatId
        onChatDeleted: Navigation.goHome()
        onNotice: (text, tone) => App.notices.showInTone(text, tone, 4000)
    }

    ColumnLayout {
        id: body
        anchors.fill: parent
        spacing: 0

        MessageList {
            id: messageList
            Layout.fillWidth: true
            Layout.fillHeight: true
            screenModel: chat
            focusMessageId: screen.route && screen.route.arguments && screen.route.arguments.focusMessageId
                            ? Number(screen.route.arguments.focusMessageId) : 0
            onForkRequested: messageId => chat.forkConversation(messageId)
            onDeleteRequested: messageId => screen.confirmThen(
                                   "Delete Message",
                                   "This will permanently delete this message and its alternatives. This cannot be undone.",
                                   () => chat.deleteMessage(messageId))
        }

        ContextInfoBar {
            Layout.fillWidth: true
            visible: App.settings.loaded && App.settings.showTokenCount
            usedTokens: (chat.messages ? chat.messages.totalTokenCount : 0) + chat.staticTokens
            maxTokens: App.settings.contextMaxTokens
        }

        MessageInputBar {
            id: inputBar
            Layout.fillWidth: true
            busy: chat.isGenerating || !chat.promptReady
            canStop: chat.isGenerating
            ghostwriteAvailable: chat.ghostwriteAvailable
            onSendRequested: text => chat.send(text)
            onGhostwriteRequested: draft => chat.ghostwrite(draft)
            onStopRequested: chat.stop()
        }
    }

    function confirmThen(title, message, action) {
        if (!App.settings.confirmDelete) {
            action()
            return
        }
        App.confirm(title, message, "Delete", yes => {
            if (yes)
                action()
        })
    }

    ChatOptionsSheet {
        id: optionsSheet
        screenModel: chat
        onPersonaRequested: {
            options.loadPersonas()
            personaPicker.open()
        }
        onSystemPromptRequested: {
            options.loadSystemPrompts()
            promptPicker.open()
        }
        onLorebooksRequested: {
            options.loadLorebooks()
            lorebookPicker.open()
        }
        onActiveEntriesRequested: {
            options.loadActiveEntries()
            activeEntriesSheet.open()
        }
        onSummaryRequested: summarySheet.open()
        onInspectPromptRequested: Navigation.pushNamed("promptInspector", {
            "chatId": screen.chatId
        })
        onExportRequested: options.exportChat()
        onDeleteRequested: screen.confirmThen(
                               "Delete Chat",
                               "This will permanently delete this chat and all its messages. This cannot be undone.",
                               () => options.deleteChat())
    }

    ChatPickerSheet {
        id: personaPicker
        objectName: "personaPicker"
        title: "Select Persona"
        rows: options.personas
        delegate: SettingTile {
            width: parent ? parent.width : 0
            iconName: model.isDefault ? "star" : "person"
            title: model.name
            subtitle: model.description
            subtitleLines: 1
            selected: model.selected
            tappable: true
            showChevron: false
            onTapped: {
                options.choosePersona(model.id)
                personaPicker.close()
            }
        }
    }

    ChatPickerSheet {
        id: promptPicker
        objectName: "systemPromptPicker"
        title: "Select System Prompt"
        rows: options.systemPrompts
        delegate: SettingTile {
            width: parent ? parent.width : 0
            iconName: model.icon
            title: model.name
            subtitle: model.typeLabel
            selected: model.selected
            tappable: true
            showChevron: false
            trailing: model.isDefault ? starIcon : null
            onTapped: {
                options.chooseSystemPrompt(model.id)
                promptPicker.close()
            }
        }
    }

    Component {
        id: starIcon
        MaterialIcon {
            name: "star"
            size: 20
            color: Theme.primaryGold
        }
    }

    ChatPickerSheet {
        id: lorebookPicker
        objectName: "lorebookPicker"
        title: "Lorebooks"
        rows: options.lorebooks
        emptyText: "No lorebooks yet. Create one in the Lorebooks section."
        delegate: SettingTile {
            id: lorebookTile
            width: parent ? parent.width : 0
            iconName: "menu_book"
            title: model.name
            subtitle: model.description
            subtitleLines: 1
            tappable: true
            property bool linked: model.selected
            property var lorebookId: model.id
            trailing: LoomwellCheckBox {
                checked: lorebookTile.linked
                onToggled: options.setLorebookLinked(lorebookTile.lorebookId, checked)
            }
            onTapped: {
                lorebookPicker.close()
                Navigation.pushNamed("lorebookDetail", { "lorebookId": model.id })
            }
        }
    }

    ChatPickerSheet {
        id: activeEntriesSheet
        objectName: "activeEntriesSheet"
        title: "Active Lore Entries"
        rows: options.activeEntries
        emptyText: "No lorebook entries have been injected yet."
        delegate: SettingTile {
            id: entryTile
            width: parent ? parent.width : 0
            iconName: "menu_book"
            title: model.name
            subtitle: model.lorebookName
            tappable: true
            showChevron: false
            property string note: model.isConstant ? "Always active" : model.remainingTtl + " turns"
            trailing: ThemedText {
                text: entryTile.note
                font: Theme.bodySmall
                color: Theme.textTertiary
            }
            onTapped: {
                activeEntriesSheet.close()
                Navigation.pushNamed("lorebookEntryEdit", {
                                         "lorebookId": model.lorebookId,
                                         "entryId": model.id
                                     })
            }
        }
    }

    SummarySheet {
        id: summarySheet
        chatId: screen.chatId
        onSnackbar: (text, failure, duration) => {
            if (failure)
                App.notices.showFailure(text, duration || 4000)
            else
                App.notices.showSuccess(text, duration || 4000)
        }
    }
}
