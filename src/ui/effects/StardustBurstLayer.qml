import QtQuick
import Loomwell

// The themes that ask for it greet an avatar with one burst of star dust: it starts after the
// first frame, plays once over 800 ms and ignores touches. Nothing plays with reduced animations.
// A view that is shown again (a sheet reopened) calls replay() to greet the avatar once more.
StardustBurst {
    id: burst

    function replay() {
        play.stop()
        progress = 0
        if (burstEnabled)
            start.restart()
    }

    objectName: "stardustBurst"
    burstEnabled: Theme.stardustBurst && !App.reduceAnimations
    onBurstEnabledChanged: replay()
    Component.onCompleted: replay()

    NumberAnimation {
        id: play
        target: burst
        property: "progress"
        from: 0
        to: 1
        duration: 800
    }

    Timer {
        id: start
        interval: 16
        onTriggered: play.start()
    }
}
