import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// Picks one model id from a fetched list: a search field over the ranked list (exact matches,
// then those starting with the query, then those containing it), the current model marked.
Dialog {
    id: picker

    property var models: []
    property string currentModel
    property string query
    readonly property var shown: SettingsFormat.filterModels(models, currentModel, query)

    signal picked(string modelId)

    function openWith(modelIds, current) {
        models = modelIds
        currentModel = current
        query = ""
        search.text = ""
        open()
        search.input.forceActiveFocus()
    }

    objectName: "modelPicker"
    title: "Select Model"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 360, 480)
    height: parent ? parent.height * 0.6 : 480
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    topPadding: 8

    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.54)
    }

    background: Rectangle {
        radius: 16
        color: Theme.surfaceBg
    }

    header: ThemedText {
        text: picker.title
        textStyle: "headlineMedium"
        leftPadding: 24
        rightPadding: 24
        topPadding: 24
    }

    contentItem: ColumnLayout {
        spacing: 8

        LoomwellTextField {
            id: search
            objectName: "modelSearch"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            hint: "Search models..."
            trailing: MaterialIcon {
                name: "search"
                size: 20
                color: Theme.textTertiary
                width: 40
            }
            onEdited: text => picker.query = text
        }

        Rectangle {
            Layout.fillWidth: true
            height: 1
            color: Theme.divider
        }

        ListView {
            id: list
            objectName: "modelList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: picker.shown
            ScrollBar.vertical: ScrollBar {}

            delegate: ItemDelegate {
                id: row
                required property string modelData
                readonly property bool current: modelData === picker.currentModel
                objectName: "model_" + modelData
                width: ListView.view.width
                height: 48
                leftPadding: 24
                rightPadding: 24
                Accessible.name: modelData
                onClicked: {
                    picker.picked(modelData)
                    picker.close()
                }
                background: Rectangle {
                    color: Theme.textPrimary
                    opacity: row.pressed ? 0.12 : row.hovered ? 0.05 : 0
                }
                contentItem: RowLayout {
                    spacing: 12
                    ThemedText {
                        Layout.fillWidth: true
                        text: row.modelData
                        textStyle: "bodyMedium"
                        color: row.current ? Theme.primaryGold : Theme.textPrimary
                        elide: Text.ElideMiddle
                    }
                    MaterialIcon {
                        visible: row.current
                        name: "check"
                        size: 20
                        color: Theme.primaryGold
                    }
                }
            }

            ThemedText {
                anchors.centerIn: parent
                visible: list.count === 0
                text: "No matching models"
                textStyle: "bodyMedium"
                color: Theme.textTertiary
            }
        }
    }
}
