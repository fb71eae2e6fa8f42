import QtQuick
import Qt5Compat.GraphicalEffects
import Loomwell

// Brings a new message in with the theme's entry animation, once. Messages that were already
// on screen (`skip`) and users who asked for fewer animations get the message at rest at once.
Item {
    id: entry

    default property alias content: holder.data
    // The message has been shown before: no entry animation.
    property bool skip: false
    property bool animated: !App.reduceAnimations

    // Where the entry stands; at rest these are 1, 0, 0, 1 and the shimmer is off.
    property real fade: 1
    property real shiftX: 0
    property real shiftY: 0
    property real zoom: 1
    property real shimmer: -1

    readonly property bool running: fadeSlide.running || digitalDecode.running || brushStroke.running
                                    || candlelightReveal.running || arcaneManifest.running
    property string playedAnimation: ""

    signal started
    signal finished

    function play() {
        const kind = Theme.messageAnimation
        const animation = {
            "fadeSlide": fadeSlide,
            "digitalDecode": digitalDecode,
            "brushStroke": brushStroke,
            "candlelightReveal": candlelightReveal,
            "arcaneManifest": arcaneManifest
        }[kind]
        if (!animation)
            return
        playedAnimation = kind
        // The first values are set before the first frame, so the message never flashes at rest.
        fade = 0
        shiftX = kind === "digitalDecode" ? -0.02 : (kind === "brushStroke" ? -1 : 0)
        shiftY = kind === "fadeSlide" ? 0.1 : 0
        zoom = kind === "candlelightReveal" ? 0.98 : (kind === "arcaneManifest" ? 1.02 : 1)
        clip = kind === "brushStroke"
        animation.start()
        started()
    }

    function settle() {
        fade = 1
        shiftX = 0
        shiftY = 0
        zoom = 1
        shimmer = -1
        clip = false
        finished()
    }

    implicitWidth: holder.childrenRect.x + holder.childrenRect.width
    implicitHeight: holder.childrenRect.y + holder.childrenRect.height

    Component.onCompleted: {
        if (!skip && animated)
            play()
    }

    Item {
        id: holder
        width: entry.width
        height: entry.height
        opacity: entry.fade
        transform: [
            Translate {
                x: entry.shiftX * entry.width
                y: entry.shiftY * entry.height
            },
            Scale {
                origin.x: holder.width / 2
                origin.y: holder.height / 2
                xScale: entry.zoom
                yScale: entry.zoom
            }
        ]
    }

    // A band of violet light that sweeps across the message once, only where the message is.
    Loader {
        objectName: "entryShimmer"
        anchors.fill: holder
        active: entry.shimmer > -1

        sourceComponent: Item {
            Item {
                id: band
                anchors.fill: parent
                visible: false

                Rectangle {
                    width: parent.width / 2
                    height: parent.height
                    x: entry.shimmer * parent.width
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop {
                            position: 0
                            color: "transparent"
                        }
                        GradientStop {
                            position: 0.5
                            color: "#339B6DFF"
                        }
                        GradientStop {
                            position: 1
                            color: "transparent"
                        }
                    }
                }
            }

            OpacityMask {
                anchors.fill: parent
                source: band
                maskSource: holder
            }
        }
    }

    ParallelAnimation {
        id: fadeSlide
        onFinished: entry.settle()
        NumberAnimation {
            target: entry
            property: "fade"
            to: 1
            duration: 200
        }
        NumberAnimation {
            target: entry
            property: "shiftY"
            to: 0
            duration: 200
        }
    }

    ParallelAnimation {
        id: digitalDecode
        onFinished: entry.settle()
        NumberAnimation {
            target: entry
            property: "fade"
            to: 1
            duration: 300
        }
        NumberAnimation {
            target: entry
            property: "shiftX"
            to: 0
            duration: 300
            easing.type: Easing.OutCubic
        }
    }

    ParallelAnimation {
        id: brushStroke
        onFinished: entry.settle()
        NumberAnimation {
            target: entry
            property: "shiftX"
            to: 0
            duration: 400
            easing.type: Easing.OutQuart
        }
        NumberAnimation {
            target: entry
            property: "fade"
            to: 1
            duration: 300
        }
    }

    ParallelAnimation {
        id: candlelightReveal
        onFinished: entry.settle()
        NumberAnimation {
            target: entry
            property: "fade"
            to: 1
            duration: 400
            easing.type: Easing.OutQuad
        }
        NumberAnimation {
            target: entry
            property: "zoom"
            to: 1
            duration: 400
        }
    }

    ParallelAnimation {
        id: arcaneManifest
        onFinished: entry.settle()
        NumberAnimation {
            target: entry
            property: "fade"
            to: 1
            duration: 350
        }
        NumberAnimation {
            target: entry
            property: "zoom"
            to: 1
            duration: 350
            easing.type: Easing.OutBack
        }
        NumberAnimation {
            target: entry
            property: "shimmer"
            from: -0.5
            to: 1
            duration: 500
        }
    }
}
