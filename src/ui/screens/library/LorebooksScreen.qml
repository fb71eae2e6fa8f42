import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// Every lorebook as a card: open one, edit its settings, delete it, create one with the add
// button, or import one from a file.
ScreenPage {
    id: screen

    property var route

    function askToDelete(id, name) {
        App.confirm("Delete Lorebook", "Delete \"" + name + "\" and all its entries? This cannot be undone.", "Delete", yes => {
            // The list may have closed while the question was open.
            if (yes && screen && screen.visible)
                lorebooks.remove(id)
        })
    }

    function firstLorebookId() {
        const model = lorebooks.lorebooks
        return model.rowCount() > 0 ? model.data(model.index(0, 0), Qt.UserRole + 1) : 0
    }

    objectName: "lorebooksScreen"
    title: "Lorebooks"
    viewModel: LorebooksModel {
        id: lorebooks
    }
    loadingPlaceholder: ShimmerListLoading {
        rowCount: 5
        extraBottomPadding: 80
    }
    surfaces: ({
            "create": () => settingsSheet.openFor(0),
            "edit": () => settingsSheet.openFor(screen.firstLorebookId())
        })

    actions: IconButton {
        objectName: "importLorebook"
        iconName: "upload"
        label: "Import lorebook"
        enabled: !lorebooks.importing
        onClicked: lorebooks.importLorebook()
    }

    Item {
        anchors.fill: parent

        EmptyStateWidget {
            objectName: "lorebooksEmpty"
            anchors.fill: parent
            visible: lorebooks.empty
            iconName: "menu_book"
            title: "No lorebooks"
            subtitle: "Create a lorebook to add world-building knowledge."
        }

        ListView {
            objectName: "lorebookList"
            anchors.fill: parent
            visible: !lorebooks.empty
            clip: true
            spacing: 8
            topMargin: 16
            bottomMargin: 88
            model: lorebooks.lorebooks
            ScrollBar.vertical: ScrollBar {}

            delegate: LorebookCard {
                x: 16
                width: ListView.view.width - 32
                onEditRequested: settingsSheet.openFor(lorebookId)
                onDeleteRequested: screen.askToDelete(lorebookId, name)
            }
        }

        FloatingAddButton {
            objectName: "addLorebook"
            label: "New Lorebook"
            onClicked: settingsSheet.openFor(0)
        }
    }

    LorebookSettingsSheet {
        id: settingsSheet
    }
}
