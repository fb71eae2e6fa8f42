import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// A number setting on a card: its label, an entry field for typing the value and the help
// button, a stepped slider and its end values. Dragging reports `moved`; letting go, or typing
// a number and leaving the field, reports `committed` with the value rounded to `step` and
// kept in range. Text that is not a number puts the shown value back.
LoomwellCard {
    id: card

    property string label
    // The stored value; the card follows it except while it is dragged or typed into.
    property real value
    property real from: 0
    property real to: 1
    property int divisions: 0
    property string help
    property int decimals: 0
    // Whether the value can be typed; otherwise it is only shown.
    property bool editable: true
    property real step: 1
    // The end labels; the ends themselves by default.
    property string fromLabel: SettingsFormat.formatBound(from)
    property string toLabel: SettingsFormat.formatBound(to)
    // What the field shows for a value.
    property var format: v => SettingsFormat.formatValue(v, card.decimals)
    readonly property real shownValue: slider.pressed ? slider.value : value
    readonly property alias entry: entryField
    readonly property alias slider: slider

    signal moved(real value)
    signal committed(real value)

    function commitTyped() {
        const parsed = SettingsFormat.parseStepped(entryField.text, step, from, to)
        if (parsed === undefined) {
            entryField.text = format(value)
            return
        }
        entryField.text = format(parsed)
        slider.value = parsed
        moved(parsed)
        committed(parsed)
    }

    Layout.fillWidth: true
    onValueChanged: {
        if (!slider.pressed)
            slider.value = value
        if (!entryField.activeFocus)
            entryField.text = format(value)
    }
    Component.onCompleted: {
        slider.value = value
        entryField.text = format(value)
    }

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            spacing: 4

            ThemedText {
                Layout.fillWidth: true
                text: card.label
                textStyle: "titleSmall"
            }

            ThemedText {
                objectName: "sliderValue"
                visible: !card.editable
                text: card.format(card.shownValue)
                textStyle: "titleSmall"
                color: Theme.primaryGold
            }

            TextField {
                id: entryField
                objectName: "sliderEntry"
                visible: card.editable
                implicitWidth: 72
                horizontalAlignment: TextInput.AlignRight
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                font: Theme.titleSmall
                color: Theme.primaryGold
                selectionColor: Theme.primaryGold
                selectedTextColor: Theme.scaffoldBg
                padding: 6
                Accessible.name: card.label
                background: Rectangle {
                    radius: 8
                    color: Theme.elevatedBg
                    border.width: entryField.activeFocus ? 1 : 0
                    border.color: Theme.primaryGold
                }
                onEditingFinished: card.commitTyped()
            }

            InfoButton {
                visible: card.help.length > 0
                help: card.help
            }
        }

        LoomwellSlider {
            id: slider
            objectName: "slider"
            Layout.fillWidth: true
            from: card.from
            to: card.to
            stepSize: card.divisions > 0 ? (card.to - card.from) / card.divisions : 0
            snapMode: card.divisions > 0 ? Slider.SnapAlways : Slider.NoSnap
            Accessible.name: card.label
            onMoved: {
                card.moved(value)
                if (!entryField.activeFocus)
                    entryField.text = card.format(value)
            }
            onPressedChanged: {
                if (!pressed)
                    card.committed(SettingsFormat.roundToStep(value, card.step, card.from, card.to))
            }
        }

        RowLayout {
            Layout.fillWidth: true
            ThemedText {
                text: card.fromLabel
                textStyle: "bodySmall"
                color: Theme.textTertiary
            }
            Item {
                Layout.fillWidth: true
            }
            ThemedText {
                text: card.toLabel
                textStyle: "bodySmall"
                color: Theme.textTertiary
            }
        }
    }
}
