import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// A labelled slider: the label and the value as a whole number on one line, the slider below
// with a thin track. The owner keeps `value` and hears `moved` as it is dragged.
ColumnLayout {
    id: row

    property string label
    property real value
    property real from: 0
    property real to: 1
    property int steps: 1

    signal moved(real value)

    spacing: 0

    RowLayout {
        Layout.fillWidth: true

        ThemedText {
            Layout.fillWidth: true
            text: row.label
            textStyle: "bodyMedium"
            color: Theme.textPrimary
        }
        ThemedText {
            objectName: "sliderValue"
            text: Math.round(slider.value)
            textStyle: "titleSmall"
            color: Theme.primaryGold
        }
    }

    LoomwellSlider {
        id: slider
        objectName: row.objectName.length > 0 ? row.objectName + "Slider" : ""
        Layout.fillWidth: true
        from: row.from
        to: row.to
        stepSize: (row.to - row.from) / row.steps
        snapMode: Slider.SnapAlways
        value: row.value
        Accessible.name: row.label
        onMoved: row.moved(value)

        background: Item {
            x: slider.leftPadding
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            implicitWidth: 200
            implicitHeight: 3
            width: slider.availableWidth
            height: 3

            Rectangle {
                anchors.fill: parent
                radius: 1.5
                color: Theme.border
            }
            Rectangle {
                width: slider.visualPosition * parent.width
                height: parent.height
                radius: 1.5
                color: Theme.primaryGold
            }
        }
    }
}
