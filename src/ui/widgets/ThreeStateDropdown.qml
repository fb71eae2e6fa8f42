import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// A labelled, compact choice between "encouraged", "allowed" and "forbidden" for one kind of
// content. Disabled, it still shows its value, greyed, and does not open. The label wraps
// beside the box; the row is as tall as the taller of the two. (Anchored rather than a row
// layout: a wrapping label inside a layout inside a layout kept the height of its first,
// narrowest pass and pushed the box out of its row.)
Item {
    id: dropdown

    property string label
    property string value: "allowed"

    readonly property var choices: [
        { value: "encouraged", text: "Encouraged", icon: "check_circle" },
        { value: "allowed", text: "Allowed", icon: "remove_circle_outline" },
        { value: "forbidden", text: "Forbidden", icon: "cancel" }
    ]

    signal activated(string value)

    function iconColor(stateValue) {
        if (!enabled)
            return Theme.textTertiary
        if (stateValue === "encouraged")
            return Theme.success
        if (stateValue === "forbidden")
            return Theme.error
        return Theme.textSecondary
    }

    property real spacing: 12

    implicitWidth: labelText.implicitWidth + spacing + combo.implicitWidth
    implicitHeight: Math.max(labelText.implicitHeight, combo.implicitHeight)

    ThemedText {
        id: labelText
        objectName: "dropdownLabel"
        anchors.left: parent.left
        anchors.right: combo.left
        anchors.rightMargin: dropdown.spacing
        anchors.verticalCenter: parent.verticalCenter
        text: dropdown.label
        font.family: Theme.uiFont
        font.pixelSize: 14
        color: dropdown.enabled ? Theme.textPrimary : Theme.textTertiary
        wrapMode: Text.WordWrap
    }

    ComboBox {
        id: combo
        objectName: "dropdownBox"
        model: dropdown.choices
        textRole: "text"
        valueRole: "value"
        currentIndex: Math.max(0, dropdown.choices.findIndex(s => s.value === dropdown.value))
        implicitHeight: 36
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        leftPadding: 10
        rightPadding: 6
        font: Theme.bodyMedium
        Accessible.name: dropdown.label
        onActivated: index => dropdown.activated(dropdown.choices[index].value)

        contentItem: Row {
            spacing: 6
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: dropdown.choices[combo.currentIndex].icon
                size: 18
                color: dropdown.iconColor(dropdown.choices[combo.currentIndex].value)
            }
            ThemedText {
                objectName: "dropdownValue"
                anchors.verticalCenter: parent.verticalCenter
                text: combo.displayText
                font: combo.font
                color: dropdown.enabled ? Theme.textPrimary : Theme.textTertiary
            }
        }

        indicator: MaterialIcon {
            x: combo.width - width - combo.rightPadding
            y: (combo.height - height) / 2
            name: "arrow_drop_down"
            size: 20
            color: dropdown.enabled ? Theme.textSecondary : Theme.textTertiary
        }

        background: Rectangle {
            implicitWidth: 150
            radius: 8
            color: dropdown.enabled ? Theme.surfaceBg : Theme.cardBg
            border.width: 1
            border.color: dropdown.enabled ? Theme.border : Theme.divider
        }

        delegate: ItemDelegate {
            id: option
            required property var modelData
            required property int index
            objectName: "option_" + modelData.value
            width: combo.popup.width
            height: 40
            highlighted: combo.highlightedIndex === index
            contentItem: Row {
                spacing: 8
                MaterialIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: option.modelData.icon
                    size: 18
                    color: dropdown.iconColor(option.modelData.value)
                }
                ThemedText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: option.modelData.text
                    font: Theme.bodyMedium
                    color: Theme.textPrimary
                }
            }
            background: Rectangle {
                color: option.highlighted || option.hovered ? Qt.rgba(Theme.primaryGold.r, Theme.primaryGold.g, Theme.primaryGold.b, 0.12) : "transparent"
            }
        }

        popup: Popup {
            y: combo.height + 2
            width: Math.max(combo.width, 170)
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
