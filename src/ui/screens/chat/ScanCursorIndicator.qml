import QtQuick
import Loomwell

// A terminal cursor that blinks while a scan line sweeps across behind it.
ScanCursorPainter {
    id: cursor

    property bool running: false

    objectName: "scanCursor"
    width: 48
    height: 20

    SequentialAnimation on blink {
        running: cursor.running
        loops: Animation.Infinite
        NumberAnimation {
            from: 0
            to: 1
            duration: 530
        }
        NumberAnimation {
            from: 1
            to: 0
            duration: 530
        }
    }

    NumberAnimation on sweep {
        from: 0
        to: 1
        duration: 1800
        loops: Animation.Infinite
        running: cursor.running
    }
}
