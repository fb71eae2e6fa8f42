import QtQuick
import Loomwell

// The app bar's Save: a check mark, or a small ring while the save runs.
Item {
    id: action

    property bool saving: false

    signal triggered

    implicitWidth: 48
    implicitHeight: 48

    IconButton {
        objectName: "saveAction"
        anchors.fill: parent
        visible: !action.saving
        iconName: "check"
        label: "Save"
        onClicked: action.triggered()
    }

    ProgressRing {
        objectName: "savingRing"
        anchors.centerIn: parent
        width: 20
        height: 20
        visible: action.saving
    }
}
