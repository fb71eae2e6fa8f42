import QtQml
import QtQuick

// The clock of one staggered indicator element: after `delay` it fades in over `fadeDuration`,
// then swings once over `swingDuration`, and the whole run plays forward and back for as long
// as it runs. `fade` (0..1) and `swing` (-1..1, 0 at the top of the swing) are what the element
// draws with.
QtObject {
    id: pulse

    property int delay: 0
    property int fadeDuration: 400
    property int swingDuration: 600
    // Applied to the swing's progress; smoothstep stands in for an ease-in-out curve.
    property bool easeSwing: false
    property bool running: false

    property real elapsed: 0
    readonly property int total: delay + fadeDuration + swingDuration
    readonly property real fade: Math.max(0, Math.min(1, (elapsed - delay) / fadeDuration))
    readonly property real progress: {
        const v = Math.max(0, Math.min(1, (elapsed - delay - fadeDuration) / swingDuration))
        return easeSwing ? v * v * (3 - 2 * v) : v
    }
    // 1 − |2v − 1|: 0 at both ends of the swing, 1 in its middle.
    readonly property real lift: 1 - Math.abs(2 * progress - 1)
    readonly property real bend: 2 * progress - 1

    readonly property Animation clock: SequentialAnimation {
        running: pulse.running
        loops: Animation.Infinite
        NumberAnimation {
            target: pulse
            property: "elapsed"
            from: 0
            to: pulse.total
            duration: pulse.total
        }
        NumberAnimation {
            target: pulse
            property: "elapsed"
            from: pulse.total
            to: 0
            duration: pulse.total
        }
    }
}
