import QtQuick
import QtQuick.Layouts
import Loomwell

// The outcome of a connection test: success, no key, or the failure with its message, in a box
// tinted with the outcome's colour.
Rectangle {
    id: banner

    // "success", "noApiKey" or "failure".
    property string status
    property string message

    readonly property color tone: status === "success" ? Theme.success : status === "noApiKey" ? Theme.warning : Theme.error
    readonly property string text: {
        if (status === "success")
            return "Connection successful! API is reachable."
        if (status === "noApiKey")
            return "No API key set. Enter your key above before testing."
        return message.length > 0 ? message : "Connection failed. Check your URL and API key."
    }

    implicitHeight: row.implicitHeight + 24
    radius: 12
    color: Theme.alpha(tone, 0.1)
    border.width: 1
    border.color: Theme.alpha(tone, 0.3)
    Accessible.role: Accessible.AlertMessage
    Accessible.name: text

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12

        MaterialIcon {
            name: banner.status === "success" ? "check_circle" : banner.status === "noApiKey" ? "key_off" : "cancel"
            size: 24
            color: banner.tone
        }

        ThemedText {
            objectName: "bannerText"
            Layout.fillWidth: true
            text: banner.text
            textStyle: "bodyMedium"
            color: banner.tone
            wrapMode: Text.WordWrap
        }
    }
}
