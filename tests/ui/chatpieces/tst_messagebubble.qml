import QtQuick
import QtTest
import Loomwell

// A reply's bubble as the user reads and handles it: every block clear of the next, the footer
// clear of the words, the words selectable by dragging, a long press offering the fork and a
// swipe still changing the alternative.
Item {
    id: root
    // The bubble lies inside the window, as in the app; at this width, with the bundled fonts,
    // the paragraph in the replies below just fails to fit on one line.
    width: 1000
    height: 900

    readonly property string sentence: "The streets of the lantern quarter only appear after "
        + "midnight, and they never stay in the same order twice, so every map goes stale by dawn."

    Component {
        id: bubbleComponent
        MessageBubble {
            width: root.width
            role: "assistant"
            characterName: "Mira"
            userName: "Ash"
            createdAt: new Date(2026, 0, 3, 14, 5)
            tokenCount: 412
            showTokenCount: true
        }
    }

    TestCase {
        name: "MessageBubble"
        when: windowShown

        function init() {
            failOnWarning(/.?/)
        }

        // Where each text view of the content draws, top to bottom, in the bubble's coordinates:
        // a text view draws all its lines even when it was given less height than they take.
        function drawnTexts(item, bubble, found) {
            if (!item.visible || item.width <= 0)
                return found
            if (item instanceof TextEdit) {
                const top = item.mapToItem(bubble, 0, 0).y
                const drawn = Math.max(item.height, item.topPadding + item.contentHeight
                                       + item.bottomPadding)
                found.push({ top: top, bottom: top + drawn, text: item.getText(0, 24) })
            }
            for (let i = 0; i < item.children.length; ++i)
                drawnTexts(item.children[i], bubble, found)
            return found
        }

        readonly property string opening: "*She spreads the map across the table, pinning the "
            + "corners with two cups and a compass.*\n\n## The Lantern Quarter\n\nThe streets here "
            + "only appear **after midnight**, and they *never* stay in the same order twice. What "
            + "I know so far:\n\n"

        // Each reply opens with a shorter line, then a paragraph a little too wide for the
        // bubble, then a block of each kind. The bubble first fits the opening, then widens for
        // the paragraph, which still wraps its last words onto a line of their own.
        function test_footerSitsBelowTheText_data() {
            return [
                { tag: "paragraph", last: "Here's the route I marked last night." },
                { tag: "heading", last: "## The Lantern Quarter" },
                { tag: "list", last: "- Bring a lantern with a **blue** flame.\n- Don't answer "
                      + "if the fog says your name." },
                { tag: "ordered list", last: "1. The bridge of bells.\n2. The stair of hours." },
                { tag: "nested list", last: "- Route\n  - Anyone who whistles on the bridge." },
                { tag: "quote", last: "> \"A map is a promise that the world will hold still.\"" },
                { tag: "code", last: "```\nmarket -> bell bridge -> observatory\n```" },
                { tag: "table", last: "| Street | Appears |\n|---|:-:|\n| Bell bridge | midnight |"
                      + "\n| Stair of hours | one |" },
                { tag: "rule", last: "---" }
            ]
        }

        // What covers what in the bubble, or "" when the blocks follow one another and the
        // footer comes 4 pixels below the last of them, inside the frame.
        function overlaps(bubble) {
            const texts = drawnTexts(findChild(bubble, "bubbleContent").item, bubble, [])
            for (let i = 1; i < texts.length; ++i) {
                if (texts[i].top < texts[i - 1].bottom)
                    return "\"" + texts[i].text + "\" at " + texts[i].top + " over \""
                        + texts[i - 1].text + "\" down to " + texts[i - 1].bottom
            }
            const footer = findChild(bubble, "bubbleFooter")
            const footerTop = footer.mapToItem(bubble, 0, 0).y
            const textBottom = texts[texts.length - 1].bottom
            if (footerTop < textBottom + 4)
                return "footer at " + footerTop + ", text down to " + textBottom
            const frame = findChild(bubble, "bubbleFrame")
            if (footer.mapToItem(frame, 0, footer.height).y > frame.height)
                return "footer below the frame"
            return ""
        }

        function settledBubble(properties) {
            const bubble = createTemporaryObject(bubbleComponent, root, properties)
            const content = findChild(bubble, "bubbleContent")
            // The rows arrive a frame after the text.
            tryVerify(() => content.item && content.item.blockCount > 0)
            waitForRendering(bubble)
            return bubble
        }

        function test_footerSitsBelowTheText(data) {
            const bubble = settledBubble({ content: opening + data.last })

            // Given a moment to settle: a fault is what stays.
            tryVerify(() => overlaps(bubble) === "", 1000, overlaps(bubble))
        }

        function firstTextEdit(item) {
            if (item instanceof TextEdit)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = firstTextEdit(item.children[i])
                if (found)
                    return found
            }
            return null
        }

        function test_dragSelectsAndLongPressForks_data() {
            return [
                { tag: "one alternative", alternatives: 1 },
                { tag: "swipeable", alternatives: 3 }
            ]
        }

        function test_dragSelectsAndLongPressForks(data) {
            const bubble = createTemporaryObject(bubbleComponent, root, {
                content: root.sentence, canFork: true, canSwipe: true,
                alternativeCount: data.alternatives, activeAlternativeIndex: 1 % data.alternatives
            })
            waitForRendering(bubble)
            const content = findChild(bubble, "bubbleContent")
            tryVerify(() => content.item && firstTextEdit(content.item))
            const edit = firstTextEdit(content.item)
            const swiped = createTemporaryObject(spyComponent, root,
                                                 { target: bubble, signalName: "swipeRequested" })

            // Dragged across the first line, as a user selecting words would.
            const y = edit.height / 6
            mousePress(edit, 4, y)
            for (let x = 20; x <= 200; x += 20)
                mouseMove(edit, x, y)
            mouseRelease(edit, 200, y)
            verify(edit.selectedText.length > 5, "selected: \"" + edit.selectedText + "\"")
            compare(swiped.count, 0)

            // Held still on the words: the fork is offered.
            const forks = createTemporaryObject(spyComponent, root,
                                                { target: bubble, signalName: "forkRequested" })
            mousePress(edit, 30, y)
            const item = () => findChild(bubble, "forkMenuItem")
            tryVerify(() => item() && item().visible && item().height > 0, 3000)
            mouseRelease(edit, 30, y)
            mouseClick(item())
            compare(forks.count, 1)
        }

        // Swiping stays: by mouse from the bubble around the words, by finger from anywhere.
        function test_swipes_data() {
            return [
                { tag: "mouse on the bubble's edge", finger: false },
                { tag: "finger on the words", finger: true }
            ]
        }

        function test_swipes(data) {
            const bubble = createTemporaryObject(bubbleComponent, root, {
                content: root.sentence, canFork: true, canSwipe: true,
                alternativeCount: 3, activeAlternativeIndex: 1
            })
            const content = findChild(bubble, "bubbleContent")
            tryVerify(() => content.item && firstTextEdit(content.item))
            waitForRendering(bubble)
            const frame = findChild(bubble, "bubbleFrame")
            const swiped = createTemporaryObject(spyComponent, root,
                                                 { target: bubble, signalName: "swipeRequested" })
            // To the left, for the next alternative: half the bubble wide, a swipe at any speed.
            const x = frame.width * 0.8
            const step = frame.width * 0.5 / 12
            if (data.finger) {
                const y = frame.height / 2
                touchEvent(frame).press(0, frame, x, y).commit()
                for (let i = 1; i <= 12; ++i)
                    touchEvent(frame).move(0, frame, x - i * step, y).commit()
                touchEvent(frame).release(0, frame, x - 12 * step, y).commit()
            } else {
                const y = frame.height - 5
                mousePress(frame, x, y)
                for (let i = 1; i <= 12; ++i)
                    mouseMove(frame, x - i * step, y, 16)
                mouseRelease(frame, x - 12 * step, y, Qt.LeftButton, Qt.NoModifier, 16)
            }
            tryCompare(swiped, "count", 1)
            compare(swiped.signalArguments[0][0], 2)
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }
}
