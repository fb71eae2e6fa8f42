import QtQuick
import Loomwell

// The themes that ask for it greet an avatar with one burst of star dust: it starts after the
// first frame, plays once over 800 ms and ignores touches. Nothing plays with reduced animations.
StardustBurst {
    id: burst

    burstEnabled: Theme.stardustBurst && !App.reduceAnimations

    NumberAnimation {
        id: play
        target: burst
        property: "progress"
        from: 0
        to: 1
        duration: 800
    }

    Timer {
        interval: 16
        running: burst.burstEnabled
        onTriggered: play.start()
    }
}
