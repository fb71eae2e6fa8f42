import QtQuick
import Loomwell

// A message's bubble: the theme's decoration with the content inside at the given padding.
Item {
    id: frame

    property bool fromUser: false
    property real padding: 12
    default property alias content: inner.data

    implicitWidth: inner.childrenRect.width + 2 * padding
    implicitHeight: inner.childrenRect.height + 2 * padding

    BubbleDecoration {
        anchors.fill: parent
        role: frame.fromUser ? "user" : "assistant"
    }

    Item {
        id: inner
        x: frame.padding
        y: frame.padding
        width: frame.width - 2 * frame.padding
        height: frame.height - 2 * frame.padding
    }
}
