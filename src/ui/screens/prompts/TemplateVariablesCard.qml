import QtQuick
import QtQuick.Layouts
import Loomwell

// The macros a prompt may use, each with what it stands for.
LoomwellCard {
    id: card

    readonly property var variables: [
        ["{{char}}", "character's name"],
        ["{{user}}", "your persona name"],
        ["{{description}}", "character's description"],
        ["{{personality}}", "character's personality"],
        ["{{scenario}}", "the scenario"],
        ["{{persona}}", "your persona description"],
        ["{{time}}", "current time"],
        ["{{date}}", "current date"],
        ["{{weekday}}", "current weekday"],
        ["{{lastMessage}}", "last message in chat"],
        ["{{newline}}", "line break"]
    ]

    objectName: "templateVariables"

    ColumnLayout {
        width: parent.width
        spacing: 6

        RowLayout {
            spacing: 8
            Layout.bottomMargin: 4
            MaterialIcon {
                name: "data_object"
                size: 18
                color: Theme.primaryGold
            }
            ThemedText {
                text: "Template Variables"
                textStyle: "titleSmall"
            }
        }

        Repeater {
            model: card.variables

            delegate: RowLayout {
                required property var modelData
                Layout.fillWidth: true
                spacing: 8
                ThemedText {
                    Layout.preferredWidth: 130
                    text: modelData[0]
                    font.family: "monospace"
                    font.pixelSize: 13
                    color: Theme.primaryGold
                }
                ThemedText {
                    Layout.fillWidth: true
                    text: modelData[1]
                    textStyle: "bodySmall"
                    elide: Text.ElideRight
                }
            }
        }
    }
}
