import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// Syntax colours: the switch, and while it is on, one row per category with the active theme's
// colours to choose from.
LoomwellCard {
    id: card

    readonly property var categories: [
        { "title": "Dialogue", "category": "dialogue", "sample": "\"Hello there!\"" },
        { "title": "Actions", "category": "action", "sample": "*walks over*" },
        { "title": "Bold", "category": "boldEmphasis", "sample": "**emphasis**" },
        { "title": "Plain text", "category": "plain", "sample": "narration" }
    ]

    Layout.fillWidth: true
    padding: 0
    clip: true

    SyntaxColorSettingsModel {
        id: syntax
        onWriteFailed: text => App.notices.showFailure(text)
    }

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 0

        SettingTile {
            Layout.fillWidth: true
            iconName: "palette"
            title: "Syntax Colors"
            subtitle: "Colorize dialogue, actions, and emphasis"
            trailing: LoomwellSwitch {
                objectName: "syntaxColorsSwitch"
                checked: syntax.enabled
                onToggled: {
                    syntax.toggle()
                    checked = Qt.binding(() => syntax.enabled)
                }
            }
        }

        ColumnLayout {
            objectName: "syntaxMapping"
            Layout.fillWidth: true
            spacing: 0
            visible: opacity > 0
            opacity: syntax.enabled ? 1 : 0
            Layout.preferredHeight: syntax.enabled ? implicitHeight : 0
            Behavior on opacity {
                NumberAnimation {
                    duration: 220
                }
            }

            Rectangle {
                Layout.fillWidth: true
                height: 1
                color: Theme.alpha(Theme.border, 0.6)
            }

            Repeater {
                model: card.categories

                delegate: ColumnLayout {
                    id: row
                    required property var modelData
                    readonly property int current: syntax.indexes[modelData.category] || 0
                    objectName: "syntaxRow_" + modelData.category
                    Layout.fillWidth: true
                    Layout.margins: 16
                    spacing: 4

                    ThemedText {
                        visible: Theme.syntaxColors.length === 0
                        text: "No colors available for this theme"
                        textStyle: "bodySmall"
                        color: Theme.textTertiary
                    }

                    RowLayout {
                        visible: Theme.syntaxColors.length > 0
                        spacing: 12
                        ThemedText {
                            text: row.modelData.title
                            textStyle: "titleSmall"
                        }
                        ThemedText {
                            objectName: "syntaxSample"
                            text: row.modelData.sample
                            textStyle: "bodySmall"
                            color: row.current > 0 ? Theme.syntaxColors[row.current] : Theme.textSecondary
                            font.italic: row.modelData.category === "action"
                            font.weight: row.modelData.category === "boldEmphasis" ? Font.Bold : Font.Normal
                        }
                    }

                    ListView {
                        visible: Theme.syntaxColors.length > 0
                        Layout.fillWidth: true
                        implicitHeight: 48
                        orientation: ListView.Horizontal
                        clip: true
                        model: Theme.syntaxColors

                        delegate: Item {
                            id: swatch
                            required property int index
                            required property color modelData
                            readonly property bool selected: index === row.current
                            objectName: "swatch_" + row.modelData.category + "_" + index
                            width: 48
                            height: 48
                            Accessible.role: Accessible.Button
                            Accessible.name: Theme.syntaxColorNames[index] + " color" + (selected ? ", selected" : "")
                            Accessible.onPressAction: syntax.setColorIndex(row.modelData.category, index)

                            Rectangle {
                                anchors.centerIn: parent
                                width: 36
                                height: 36
                                radius: 18
                                color: swatch.modelData
                                border.width: swatch.selected ? 2 : 1
                                border.color: swatch.selected ? Theme.primaryGold : Theme.alpha(Theme.border, 0.4)
                            }

                            MouseArea {
                                anchors.fill: parent
                                onClicked: syntax.setColorIndex(row.modelData.category, swatch.index)
                            }
                        }
                    }
                }
            }
        }
    }
}
