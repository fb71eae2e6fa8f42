import QtQuick
import QtTest
import Loomwell

// The swipe indicator and the token usage bar: what they show for the numbers they get.
Item {
    id: root
    width: 420
    height: 300

    Component {
        id: swipeComponent
        SwipeIndicator {}
    }

    Component {
        id: usageComponent
        TokenUsageBar {
            width: 300
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        name: "SwipeIndicator"
        when: windowShown

        function init() {
            failOnWarning(/.?/)
        }

        function kinds(indicator) {
            const list = []
            for (let i = 0; i < indicator.count; ++i)
                list.push(indicator.dotKind(i, indicator.activeIndex, indicator.count))
            return list
        }

        function test_dots_data() {
            return [
                { tag: "7 alternatives, all dots", count: 7, active: 3,
                  kinds: ["dot", "dot", "dot", "dot", "dot", "dot", "dot"] },
                { tag: "12 alternatives, the 6th active", count: 12, active: 5,
                  kinds: ["dot", "none", "none", "gap", "dot", "dot", "dot", "gap", "none", "none", "none", "dot"] },
                { tag: "8 alternatives, the first active", count: 8, active: 0,
                  kinds: ["dot", "dot", "gap", "none", "none", "none", "none", "dot"] },
                { tag: "8 alternatives, the last active", count: 8, active: 7,
                  kinds: ["dot", "none", "none", "none", "none", "gap", "dot", "dot"] },
                { tag: "8 alternatives, next to the first", count: 8, active: 2,
                  kinds: ["dot", "dot", "dot", "dot", "gap", "none", "none", "dot"] }
            ]
        }

        function test_dots(data) {
            const indicator = createTemporaryObject(swipeComponent, root, { count: data.count, activeIndex: data.active })
            compare(kinds(indicator), data.kinds)
            for (let i = 0; i < data.count; ++i) {
                const slot = findChild(indicator, "swipeSlot" + i)
                compare(slot.visible, data.kinds[i] !== "none", "slot " + i)
            }
            const active = findChild(indicator, "swipeSlot" + data.active)
            tryCompare(findChild(active, "swipeDot"), "width", 8)
        }

        function test_singleAlternativeShowsNothing() {
            const indicator = createTemporaryObject(swipeComponent, root, { count: 1, activeIndex: 0 })
            verify(!indicator.visible)
        }

        function test_chevrons_data() {
            return [
                { tag: "first", active: 0, previous: false, next: true, clicks: [-1, 1] },
                { tag: "middle", active: 1, previous: true, next: true, clicks: [0, 2] },
                { tag: "last", active: 2, previous: true, next: false, clicks: [1, -1] }
            ]
        }

        function test_chevrons(data) {
            const indicator = createTemporaryObject(swipeComponent, root, { count: 3, activeIndex: data.active })
            const swiped = createTemporaryObject(spyComponent, root, { target: indicator, signalName: "swiped" })
            const previous = findChild(indicator, "swipePrevious")
            const next = findChild(indicator, "swipeNext")
            compare(previous.opacity, data.previous ? 1 : 0.3)
            compare(next.opacity, data.next ? 1 : 0.3)

            mouseClick(previous)
            mouseClick(next)
            const asked = []
            for (let i = 0; i < swiped.count; ++i)
                asked.push(swiped.signalArguments[i][0])
            compare(asked, data.clicks.filter(index => index >= 0))
        }
    }

    TestCase {
        name: "TokenUsageBar"
        when: windowShown

        function init() {
            failOnWarning(/.?/)
        }

        function test_thresholds_data() {
            return [
                { tag: "half", used: 500, max: 1000, percent: "50%", color: "primaryGold", fraction: 0.5 },
                { tag: "75 %", used: 750, max: 1000, percent: "75%", color: "primaryGold", fraction: 0.75 },
                { tag: "76 %", used: 760, max: 1000, percent: "76%", color: "warning", fraction: 0.76 },
                { tag: "exactly 90 %", used: 900, max: 1000, percent: "90%", color: "warning", fraction: 0.9 },
                { tag: "91 %", used: 910, max: 1000, percent: "91%", color: "error", fraction: 0.91 },
                { tag: "maximum 0", used: 500, max: 0, percent: "0%", color: "primaryGold", fraction: 0 },
                { tag: "above the maximum", used: 1500, max: 1000, percent: "100%", color: "error", fraction: 1 }
            ]
        }

        function test_thresholds(data) {
            const bar = createTemporaryObject(usageComponent, root, { usedTokens: data.used, maxTokens: data.max })
            compare(findChild(bar, "tokenUsagePercent").text, data.percent)
            verify(Qt.colorEqual(bar.barColor, Theme[data.color]))
            const fill = findChild(bar, "tokenUsageFill")
            verify(Qt.colorEqual(fill.color, Theme[data.color]))
            tryCompare(fill, "width", 300 * data.fraction)
            const percentColor = findChild(bar, "tokenUsagePercent").color
            fuzzyCompare(percentColor.a, 0.9, 0.01)
        }

        function test_label() {
            const bar = createTemporaryObject(usageComponent, root, { usedTokens: 12345, maxTokens: 128000 })
            compare(findChild(bar, "tokenUsageLabel").text, "12,345 / 128,000 tokens")
        }

        function test_fillFollowsChanges() {
            const bar = createTemporaryObject(usageComponent, root, { usedTokens: 100, maxTokens: 1000 })
            const fill = findChild(bar, "tokenUsageFill")
            tryCompare(fill, "width", 30)
            bar.usedTokens = 800
            // It moves there, not jumps.
            verify(fill.width < 240)
            tryCompare(fill, "width", 240)
            verify(Qt.colorEqual(fill.color, Theme.warning))
        }
    }
}
