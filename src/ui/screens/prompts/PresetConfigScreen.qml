import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// What both built-in preset screens share: the Save action, the options body, the export as a
// custom prompt and the card about the preset. A screen names its preset and gives the body
// (bound to `editor.config`, writing its edits back) and the card.
ScreenPage {
    id: screen

    property var route
    readonly property int promptId: route && route.arguments && route.arguments.id ? Number(route.arguments.id) : 0
    // "harborLamp" or "paprika".
    property string preset
    property alias body: bodyLoader.sourceComponent
    property alias about: aboutLoader.sourceComponent
    readonly property alias editor: editor

    viewModel: PrebakedPromptConfigModel {
        id: editor
        preset: screen.preset
        promptId: screen.promptId
        onFinished: Qt.callLater(Navigation.pop)
        onExported: id => Qt.callLater(() => Navigation.pushNamed("systemPromptEdit", { "id": id }))
    }
    loadingPlaceholder: ShimmerListLoading {
        rowCount: 3
    }

    actions: SaveAction {
        objectName: "saveConfig"
        saving: editor.saving
        onTriggered: editor.save()
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: flick.width - 32
            spacing: 16

            Loader {
                id: bodyLoader
                Layout.fillWidth: true
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.topMargin: 8
                implicitHeight: 1
                color: Theme.divider
            }

            LoomwellButton {
                objectName: "exportAsCustom"
                variant: "text"
                iconName: "open_in_new"
                text: "Export as Custom Prompt"
                loading: editor.exporting
                onClicked: editor.exportAsCustom()
            }

            Loader {
                id: aboutLoader
                Layout.fillWidth: true
            }
        }
    }
}
