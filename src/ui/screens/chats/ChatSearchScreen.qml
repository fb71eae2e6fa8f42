import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// Search across every chat: the field, then the matching messages grouped under their chat,
// the matched words highlighted. Choosing one opens the chat at that message.
ScreenPage {
    id: screen

    property var route

    // The snippet's <b> marks, in the theme's colour; the rest of the text is already escaped.
    function highlighted(snippet) {
        const open = "<b><font color=\"" + Theme.primaryGold + "\">"
        return snippet.replace(/<b>/g, open).replace(/<\/b>/g, "</font></b>")
    }

    objectName: "chatSearchScreen"
    title: "Search"
    viewModel: ChatSearchModel {
        id: search
    }
    surfaces: ({
            "results": () => {
                field.text = "the"
                search.query = "the"
                search.searchNow()
            }
        })

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        LoomwellTextField {
            id: field
            objectName: "chatSearchField"
            Layout.fillWidth: true
            Layout.margins: 16
            Layout.bottomMargin: 8
            hint: "Search messages in every chat"
            autofocus: true
            onEdited: text => search.query = text
            onAccepted: search.searchNow()
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            EmptyStateWidget {
                objectName: "chatSearchEmpty"
                anchors.fill: parent
                visible: search.noResults || search.query.trim() === ""
                iconName: search.noResults ? "search_off" : "search"
                title: search.noResults ? "No messages found" : "Find any message"
                subtitle: search.noResults ? "Try other words, or the start of a word." : "Every word typed must appear; the start of a word is enough."
            }

            ProgressRing {
                anchors.top: parent.top
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.topMargin: 8
                z: 2
                visible: search.searching
            }

            ListView {
                id: list
                objectName: "chatSearchResults"
                anchors.fill: parent
                visible: !search.noResults && search.query.trim() !== ""
                clip: true
                spacing: 8
                topMargin: 4
                bottomMargin: 16
                model: search.results
                ScrollBar.vertical: ScrollBar {}

                section.property: "section"
                section.delegate: ThemedText {
                    required property string section
                    x: 16
                    width: ListView.view.width - 32
                    topPadding: 12
                    bottomPadding: 4
                    // "id<TAB>title": the id keeps two chats of one name apart.
                    text: section.substring(section.indexOf("\t") + 1)
                    textStyle: "labelLarge"
                    color: Theme.textSecondary
                    elide: Text.ElideRight
                }

                delegate: LoomwellCard {
                    id: tile
                    required property var chatId
                    required property var messageId
                    required property string section
                    required property string snippet
                    required property bool inOtherSwipe
                    objectName: "searchResult_" + messageId
                    x: 16
                    width: ListView.view.width - 32
                    tappable: true
                    onTapped: Navigation.pushNamed("chat", {
                                                       "chatId": tile.chatId,
                                                       "focusMessageId": tile.messageId
                                                   })

                    Column {
                        width: tile.width - 2 * tile.padding
                        spacing: 4
                        ThemedText {
                            width: parent.width
                            textFormat: Text.StyledText
                            text: screen.highlighted(tile.snippet)
                            textStyle: "bodyMedium"
                            color: Theme.textPrimary
                            wrapMode: Text.Wrap
                            maximumLineCount: 3
                            elide: Text.ElideRight
                        }
                        ThemedText {
                            visible: tile.inOtherSwipe
                            text: "In another swipe"
                            textStyle: "labelSmall"
                            color: Theme.textTertiary
                        }
                    }
                }
            }
        }
    }
}
