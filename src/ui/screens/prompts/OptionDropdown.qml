import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// A labelled drop-down over a list of options ({ value, label }), laid out like a segmented
// choice (label above, full width) for the choices too many to sit side by side. Reports the
// chosen value; the owner sets selectedValue.
ColumnLayout {
    id: dropdown

    property string label
    property var options: []
    property string selectedValue

    signal activated(string value)

    function indexOfSelected() {
        return Math.max(0, dropdown.options.findIndex(o => o.value === dropdown.selectedValue))
    }

    spacing: 8

    ThemedText {
        objectName: "optionDropdownLabel"
        text: dropdown.label
        font.family: Theme.uiFont
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: Theme.textSecondary
        visible: text !== ""
    }

    ComboBox {
        id: combo
        objectName: "optionDropdownBox"
        Layout.fillWidth: true
        model: dropdown.options
        textRole: "label"
        valueRole: "value"
        currentIndex: dropdown.indexOfSelected()
        implicitHeight: 42
        leftPadding: 12
        rightPadding: 8
        font: Theme.bodyMedium
        Accessible.name: dropdown.label
        onActivated: index => {
            dropdown.activated(dropdown.options[index].value)
            // Shows the owner's value again, whether or not it took the change.
            currentIndex = Qt.binding(() => dropdown.indexOfSelected())
        }

        contentItem: ThemedText {
            objectName: "optionDropdownValue"
            verticalAlignment: Text.AlignVCenter
            text: combo.displayText
            font: combo.font
            color: Theme.textPrimary
            elide: Text.ElideRight
        }

        indicator: MaterialIcon {
            x: combo.width - width - combo.rightPadding
            y: (combo.height - height) / 2
            name: "arrow_drop_down"
            size: 22
            color: Theme.textSecondary
        }

        background: Rectangle {
            radius: 8
            color: Theme.surfaceBg
            border.width: 1
            border.color: combo.activeFocus ? Theme.primaryGold : Theme.border
        }

        delegate: ItemDelegate {
            id: option
            required property var modelData
            required property int index
            objectName: "option_" + modelData.value
            width: combo.popup.width
            height: 40
            highlighted: combo.highlightedIndex === index
            contentItem: ThemedText {
                verticalAlignment: Text.AlignVCenter
                text: option.modelData.label
                font: Theme.bodyMedium
                color: option.modelData.value === dropdown.selectedValue ? Theme.primaryGold : Theme.textPrimary
            }
            background: Rectangle {
                color: option.highlighted || option.hovered ? Theme.alpha(Theme.primaryGold, 0.12) : "transparent"
            }
        }

        popup: Popup {
            y: combo.height + 2
            width: combo.width
            padding: 4
            contentItem: ListView {
                implicitHeight: contentHeight
                clip: true
                model: combo.delegateModel
                currentIndex: combo.highlightedIndex
            }
            background: Rectangle {
                radius: 8
                color: Theme.surfaceBg
                border.width: 1
                border.color: Theme.border
            }
        }
    }
}
