import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// The frame of a settings screen: the page with its title, placeholder rows while the settings
// load, "Failed to load settings" when they cannot be read, and the body, a scrolling column
// with padding 16.
ScreenPage {
    id: screen

    property var route
    property int loadingRows: 3
    default property alias body: column.data
    readonly property alias flickable: flick

    viewModel: SettingsScreenModel {}
    loadingPlaceholder: ShimmerListLoading {
        rowCount: screen.loadingRows
    }
    errorPlaceholder: ThemedText {
        objectName: "settingsLoadError"
        text: "Failed to load settings"
        color: Theme.error
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        // A press on the page outside the fields and controls takes the focus from the field
        // that has it, which is what saves a lazily saved text.
        MouseArea {
            objectName: "settingsBackground"
            width: flick.width
            height: Math.max(flick.contentHeight, flick.height)
            onPressed: mouse => {
                forceActiveFocus()
                mouse.accepted = false
            }
        }

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: flick.width - 32
            spacing: 8
        }
    }
}
