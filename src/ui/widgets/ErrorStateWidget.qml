import QtQuick
import QtQuick.Layouts
import Loomwell

// What a screen shows in place of content it could not load: the error's icon in a tinted
// circle, a title, a message and, when a retry action is given, "Try Again".
Item {
    id: errorState

    property string iconName: "error_outline"
    property string title
    property string message
    // A function to call on "Try Again"; null shows no button.
    property var retryAction: null

    // Fills the state from a classified error, { icon, title, message, retry }, as the error
    // classification produces it. The retry action is kept only when the error is marked
    // retryable, so a failure that cannot succeed on a second try never offers one.
    function fromError(info, retry) {
        iconName = info && info.icon ? info.icon : "error_outline"
        title = info && info.title ? info.title : ""
        message = info && info.message ? info.message : ""
        retryAction = info && info.retry && typeof retry === "function" ? retry : null
    }

    implicitWidth: column.implicitWidth + 64
    implicitHeight: column.implicitHeight + 64

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        width: Math.min(Math.max(implicitWidth, 200), errorState.width - 64)
        spacing: 0

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 72
            height: 72
            radius: 36
            color: Qt.rgba(Theme.error.r, Theme.error.g, Theme.error.b, 0.1)

            MaterialIcon {
                objectName: "errorIcon"
                anchors.centerIn: parent
                name: errorState.iconName
                size: 36
                color: Theme.error
            }
        }

        ThemedText {
            objectName: "errorTitle"
            Layout.fillWidth: true
            Layout.topMargin: 16
            text: errorState.title
            textStyle: "titleMedium"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }

        ThemedText {
            objectName: "errorMessage"
            Layout.fillWidth: true
            Layout.topMargin: 8
            text: errorState.message
            textStyle: "bodySmall"
            color: Theme.textSecondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }

        LoomwellButton {
            objectName: "errorRetry"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 24
            visible: errorState.retryAction !== null
            variant: "text"
            iconName: "refresh"
            text: "Try Again"
            onClicked: errorState.retryAction()
        }
    }
}
