import QtQuick
import Qt5Compat.GraphicalEffects
import Loomwell

// One route's page: the screen of the route, drawn through the theme's page transition while
// `progress` runs from 0 to 1, and untouched once it has arrived.
Item {
    id: page

    property var match: ({})
    property string screen
    property real progress: 1

    readonly property bool arriving: progress < 1
    readonly property string kind: Theme.pageTransition
    // The animated background shows through the home screen only.
    readonly property bool opaque: Theme.backgroundType === "none" || match.location !== "/"
    readonly property real cubic: 1 - Math.pow(1 - progress, 3)
    readonly property real quart: 1 - Math.pow(1 - progress, 4)
    readonly property real inOutCubic: progress < 0.5 ? 4 * Math.pow(progress, 3)
                                                      : 1 - Math.pow(-2 * progress + 2, 3) / 2
    readonly property Item screenItem: loader.item

    objectName: "routePage"
    clip: arriving

    Item {
        id: body

        width: page.width
        height: page.height
        x: page.kind === "paperSlide" ? (1 - page.quart) * page.width : 0
        y: page.kind === "fadeThrough" ? (1 - page.cubic) * 0.03 * page.height
                                       : page.kind === "paperSlide" ? (1 - page.quart) * 0.02 * page.height : 0
        opacity: {
            switch (page.kind) {
            case "fadeThrough":
            case "glitchSlide":
                return page.cubic;
            case "paperSlide":
                return 0.6 + 0.4 * page.quart;
            case "curtainFade":
                return page.inOutCubic;
            case "portalWipe":
                const rise = Math.min(page.cubic / 0.5, 1);
                return rise * rise;
            }
            return 1;
        }

        Rectangle {
            anchors.fill: parent
            visible: page.opaque
            color: Theme.scaffoldBg
        }

        Loader {
            id: loader
            anchors.fill: parent
            Component.onCompleted: setSource(page.screen, {
                    "route": page.match
                })
        }
    }

    // Glitch slide: the page in four bands, each pushed right by its own amount.
    Repeater {
        model: page.kind === "glitchSlide" && page.arriving ? 4 : 0
        ShaderEffectSource {
            required property int index
            readonly property real factor: [1.0, 1.3, 0.7, 1.1][index]
            sourceItem: body
            hideSource: true
            sourceRect: Qt.rect(0, index * page.height / 4, page.width, page.height / 4)
            x: (1 - page.cubic) * factor * page.width
            y: index * page.height / 4
            width: page.width
            height: page.height / 4
            opacity: body.opacity
        }
    }

    // Portal wipe: the page seen through a circle growing from the centre.
    Loader {
        anchors.fill: parent
        active: page.kind === "portalWipe" && page.arriving
        sourceComponent: OpacityMask {
            opacity: body.opacity
            source: ShaderEffectSource {
                sourceItem: body
                hideSource: true
            }
            maskSource: Item {
                width: page.width
                height: page.height
                Rectangle {
                    readonly property real radiusNow: page.cubic * Math.sqrt(page.width * page.width + page.height * page.height) / 2
                    x: page.width / 2 - radiusNow
                    y: page.height / 2 - radiusNow
                    width: radiusNow * 2
                    height: width
                    radius: radiusNow
                }
            }
        }
    }
}
