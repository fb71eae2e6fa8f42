import QtQuick
import Loomwell

// A message in role-play colours: dialogue, actions and emphasis each in the colour the user
// chose for the active theme, actions italic and emphasis bold. Text without any of them is
// shown plain. Selectable, so the user can copy from it.
TextEdit {
    id: root

    property string sourceText
    property color defaultColor: Theme.textPrimary
    readonly property bool plain: ChatText.isPlainSyntax(sourceText)

    textFormat: plain ? TextEdit.PlainText : TextEdit.RichText
    text: plain ? sourceText
                : (ChatText.syntaxRevision, ChatText.syntaxHtml(sourceText, defaultColor))
    font: Theme.bodyLarge
    color: defaultColor
    readOnly: true
    selectByMouse: true
    wrapMode: TextEdit.Wrap
    selectionColor: Theme.primaryGold
    selectedTextColor: Theme.scaffoldBg

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (eventPoint) => {
            menuLoader.active = true
            menuLoader.item.target = root
            menuLoader.item.popup(root, eventPoint.position.x, eventPoint.position.y)
        }
    }

    Loader {
        id: menuLoader
        active: false
        sourceComponent: TextCopyMenu {}
    }
}
