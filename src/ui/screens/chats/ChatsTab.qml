import QtQuick
import Loomwell

// The Chats tab until its screen arrives.
ScreenPage {
    property bool active: false

    title: "Chats"
    canGoBack: false

    ComingSoonBody {
        anchors.fill: parent
        icon: "chat_bubble"
        title: "Chats"
        message: "Your conversations will live here."
    }
}
