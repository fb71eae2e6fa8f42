import QtQuick
import Loomwell

// The animated background of the active theme, behind every page. It ignores input, stops while
// the window is not in front and is a still gradient when fewer animations are wanted.
Item {
    id: background

    // Nothing moves while the app is not the active one.
    readonly property bool paused: Qt.application.state !== Qt.ApplicationActive
    readonly property bool still: App.reduceAnimations
    readonly property string type: Theme.backgroundType

    objectName: "themeBackground"
    enabled: false

    Rectangle {
        anchors.fill: parent
        visible: background.type !== "none"
        gradient: Gradient {
            GradientStop {
                position: 0
                color: Theme.scaffoldBg
            }
            GradientStop {
                position: 1
                color: background.still ? Theme.surfaceBg : Theme.scaffoldBg
            }
        }
    }

    Loader {
        id: painter
        anchors.fill: parent
        active: background.type !== "none" && !background.still
        sourceComponent: {
            switch (background.type) {
            case "scanLines":
                return scanLines;
            case "sakuraPetals":
                return sakuraPetals;
            case "candleFlicker":
                return candleFlicker;
            case "nebula":
                return nebula;
            }
            return null;
        }
    }

    Component {
        id: scanLines
        ScanLinesBackground {
            objectName: "scanLinesBackground"
            paused: background.paused
            cycle: 9000
        }
    }
    Component {
        id: sakuraPetals
        SakuraPetalsBackground {
            objectName: "sakuraPetalsBackground"
            paused: background.paused
            cycle: 1000
        }
    }
    Component {
        id: candleFlicker
        CandleFlickerBackground {
            objectName: "candleFlickerBackground"
            paused: background.paused
            cycle: 5000
        }
    }
    Component {
        id: nebula
        NebulaBackground {
            objectName: "nebulaBackground"
            paused: background.paused
            cycle: 20000
        }
    }
}
