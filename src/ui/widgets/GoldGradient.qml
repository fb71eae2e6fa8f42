import QtQuick
import Qt5Compat.GraphicalEffects
import Loomwell

// The gold decoration of the app's main actions: a rounded box shading from the theme's gold
// at the top left to its amber at the bottom right. Fills its parent.
Item {
    id: decoration

    property real radius: 12

    anchors.fill: parent

    Rectangle {
        id: shape
        anchors.fill: parent
        radius: decoration.radius
        visible: false
    }

    LinearGradient {
        anchors.fill: parent
        source: shape
        start: Qt.point(0, 0)
        end: Qt.point(width, height)
        gradient: Gradient {
            GradientStop {
                position: 0
                color: Theme.primaryGold
            }
            GradientStop {
                position: 1
                color: Theme.secondaryAmber
            }
        }
    }
}
