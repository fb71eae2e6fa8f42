import QtQuick
import Loomwell

// The assistant's "typing" bubble while a reply has been asked for and nothing has arrived yet.
// What moves inside depends on the theme, and follows a theme switch at once.
Item {
    id: indicator

    readonly property string kind: Theme.typingIndicator
    // Stops every animation while the bubble cannot be seen or the app is in the background.
    readonly property bool animating: visible && Qt.application.state === Qt.ApplicationActive
    readonly property Item content: loader.item

    implicitWidth: bubble.width + 32
    implicitHeight: bubble.height + 16

    BubbleDecoration {
        id: bubble
        x: 16
        y: 8
        role: "assistant"
        width: loader.width + 40
        height: loader.height + 32

        Loader {
            id: loader
            x: 20
            y: 16
            sourceComponent: {
                switch (indicator.kind) {
                case "scanCursor":
                    return scanCursor
                case "sakuraPetals":
                    return sakuraPetals
                case "flame":
                    return flame
                case "orbitingDots":
                    return orbitingDots
                }
                return bounceDots
            }
        }
    }

    Component {
        id: bounceDots
        BounceDotsIndicator {
            running: indicator.animating
        }
    }
    Component {
        id: scanCursor
        ScanCursorIndicator {
            running: indicator.animating
        }
    }
    Component {
        id: sakuraPetals
        SakuraPetalsIndicator {
            running: indicator.animating
        }
    }
    Component {
        id: flame
        FlameIndicator {
            running: indicator.animating
        }
    }
    Component {
        id: orbitingDots
        OrbitingDotsIndicator {
            running: indicator.animating
        }
    }
}
