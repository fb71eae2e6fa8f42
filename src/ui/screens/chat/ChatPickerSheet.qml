import QtQuick
import QtQuick.Controls
import Loomwell

// A sheet listing rows to choose from, or a line of text when there are none.
BottomSheet {
    id: sheet

    // A list model (a LiveListModel): its rows, or `emptyText` when it has none.
    property var rows: null
    property string emptyText
    property Component delegate

    Flickable {
        width: parent.width
        height: Math.min(contentHeight, sheet.availableBodyHeight)
        contentHeight: list.implicitHeight + 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        // A positioner, not a layout: rows take the sheet's width from `width: parent.width`.
        Column {
            id: list
            width: parent.width
            spacing: 0

            ThemedText {
                objectName: "pickerEmpty"
                visible: !!sheet.rows && sheet.rows.count === 0 && !sheet.rows.loading
                     && sheet.emptyText.length > 0
                x: 24
                width: parent.width - 48
                topPadding: 24
                bottomPadding: 24
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textStyle: "bodyMedium"
                text: sheet.emptyText
            }

            Repeater {
                model: sheet.rows
                delegate: sheet.delegate
            }
        }
    }
}
