import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// One page of the first-run guide: its content in a column that scrolls when the window is
// short, kept to a readable width on a wide one.
Flickable {
    id: frame

    default property alias content: column.data
    // Centres the content vertically when it is shorter than the page.
    property bool centred: false

    contentWidth: width
    contentHeight: Math.max(column.implicitHeight + 48, centred ? height : 0)
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    ColumnLayout {
        id: column
        width: Math.min(frame.width - 48, 560)
        x: (frame.width - width) / 2
        y: frame.centred ? Math.max(24, (frame.height - implicitHeight) / 2) : 24
        spacing: 16
    }
}
