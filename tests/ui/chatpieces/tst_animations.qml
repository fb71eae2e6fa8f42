import QtQuick
import QtTest
import Loomwell

// The typing indicator in every theme, and the entry animation of new messages.
Item {
    id: root
    width: 420
    height: 400

    Component {
        id: typingComponent
        TypingIndicator {}
    }

    Component {
        id: entryComponent
        MessageEntryAnimation {
            width: 300
            height: 60
            Rectangle {
                width: 300
                height: 60
                color: "steelblue"
            }
        }
    }

    TestCase {
        name: "TypingIndicator"
        when: windowShown

        function initTestCase() {
            // Without an active window the indicators count the app as in the background.
            root.Window.window.requestActivate()
            tryCompare(Qt.application, "state", Qt.ApplicationActive)
        }

        function init() {
            failOnWarning(/.?/)
        }

        function cleanup() {
            Theme.setTheme("standard")
        }

        function test_eachTheme_data() {
            return Theme.themes.map(theme => ({ tag: theme.id, id: theme.id }))
        }

        function test_eachTheme(data) {
            Theme.setTheme(data.id)
            const indicator = createTemporaryObject(typingComponent, root)
            verify(indicator.content)
            compare(indicator.content.objectName, Theme.typingIndicator)
            verify(indicator.content.running)
            // The assistant bubble with its padding around the indicator, and the outer margins.
            compare(indicator.implicitWidth, indicator.content.width + 40 + 32)
            compare(indicator.implicitHeight, indicator.content.height + 32 + 16)
            wait(120)
            indicator.visible = false
            verify(!indicator.content.running)
        }

        function test_themeSwitchSwapsTheIndicator() {
            const indicator = createTemporaryObject(typingComponent, root)
            compare(indicator.content.objectName, "bounceDots")
            Theme.setTheme("neonCircuit")
            compare(indicator.content.objectName, "scanCursor")
            Theme.setTheme("astralGrimoire")
            compare(indicator.content.objectName, "orbitingDots")
        }
    }

    TestCase {
        name: "MessageEntryAnimation"
        when: windowShown

        function init() {
            failOnWarning(/.?/)
        }

        function cleanup() {
            Theme.setTheme("standard")
        }

        function test_playsTheThemesAnimation_data() {
            return Theme.themes.map(theme => ({ tag: theme.id, id: theme.id }))
        }

        function test_playsTheThemesAnimation(data) {
            Theme.setTheme(data.id)
            const entry = createTemporaryObject(entryComponent, root)
            verify(entry.running)
            compare(entry.playedAnimation, Theme.messageAnimation)
            verify(entry.fade < 1)
            tryCompare(entry, "running", false, 2000)
            compare(entry.fade, 1)
            compare(entry.shiftX, 0)
            compare(entry.shiftY, 0)
            compare(entry.zoom, 1)
            verify(!entry.clip)
        }

        function test_restsAtOnce_data() {
            return [
                { tag: "already shown", props: { skip: true } },
                { tag: "fewer animations", props: { animated: false } }
            ]
        }

        function test_restsAtOnce(data) {
            Theme.setTheme("astralGrimoire")
            const entry = createTemporaryObject(entryComponent, root, data.props)
            verify(!entry.running)
            compare(entry.playedAnimation, "")
            compare(entry.fade, 1)
            compare(entry.zoom, 1)
            compare(entry.implicitHeight, 60)
        }
    }
}
