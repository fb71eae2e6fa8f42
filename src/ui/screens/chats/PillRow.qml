import QtQuick
import Loomwell

// A row of chips above the chat list that scrolls sideways when it does not fit.
ListView {
    id: row

    orientation: ListView.Horizontal
    spacing: 8
    leftMargin: 16
    rightMargin: 16
    implicitHeight: 40
    clip: true
    boundsBehavior: Flickable.StopAtBounds
}
