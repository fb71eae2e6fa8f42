import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// Creates a persona, or edits one: its name (required) and description.
ScreenPage {
    id: screen

    property var route
    readonly property int personaId: route && route.arguments && route.arguments.id ? Number(route.arguments.id) : 0

    function save() {
        if (!form.validate())
            return
        editor.save(nameField.text, descriptionField.text)
    }

    objectName: "personaEditScreen"
    title: editor.editing ? "Edit Persona" : "New Persona"
    viewModel: PersonaEditModel {
        id: editor
        personaId: screen.personaId
        onFinished: Qt.callLater(Navigation.pop)
    }
    loadingPlaceholder: ShimmerListLoading {
        rowCount: 3
    }

    // While saving, the button shows a ring and cannot start a second save.
    actions: LoomwellButton {
        objectName: "savePersona"
        variant: "text"
        text: "Save"
        loading: editor.saving
        onClicked: screen.save()
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: form.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        LoomwellForm {
            id: form
            x: 16
            y: 16
            width: flick.width - 32
            spacing: 24

            LoomwellTextField {
                id: nameField
                objectName: "personaName"
                Layout.fillWidth: true
                label: "Name"
                hint: "Your persona name"
                maximumLength: 128
                validator: text => editor.validateName(text)
                Binding on text {
                    value: editor.name
                }
                onAccepted: descriptionField.input.forceActiveFocus()
            }

            LoomwellTextField {
                id: descriptionField
                objectName: "personaDescription"
                Layout.fillWidth: true
                label: "Description"
                hint: "Describe who you are in this roleplay..."
                minLines: 3
                maxLines: Math.max(3, Math.floor(screen.height * 0.4 / 20))
                Binding on text {
                    value: editor.description
                }
            }
        }
    }
}
