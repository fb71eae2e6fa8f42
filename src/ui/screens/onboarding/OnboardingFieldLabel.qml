import QtQuick
import QtQuick.Layouts
import Loomwell

// The small accent label above a field.
ThemedText {
    Layout.fillWidth: true
    Layout.topMargin: 8
    textStyle: "labelLarge"
    color: Theme.primaryGold
}
