import QtQuick
import Loomwell

// A read-only, selectable rich-text fragment. The fragment must already be safe (escaped text
// and formatting tags only): a rich-text view loads whatever images the markup names.
TextEdit {
    id: edit

    property string html
    property int lineHeightPercent: 100

    text: "<div style=\"line-height:" + lineHeightPercent + "%\">" + html + "</div>"
    textFormat: TextEdit.RichText
    readOnly: true
    selectByMouse: true
    wrapMode: TextEdit.Wrap
    selectionColor: Theme.primaryGold
    selectedTextColor: Theme.scaffoldBg
}
