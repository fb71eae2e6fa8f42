import QtQuick
import QtTest
import Loomwell

// Buttons, the press-to-shrink wrapper and the confirm dialog: what pressing them does.
Item {
    id: root
    width: 420
    height: 860

    Component {
        id: buttonComponent
        LoomwellButton {
            text: "Save"
        }
    }

    Component {
        id: tapScaleComponent
        TapScale {
            x: 20
            y: 20
            Rectangle {
                width: 200
                height: 100
                color: "steelblue"
            }
        }
    }

    Component {
        id: dialogComponent
        LoomwellDialog {}
    }

    Component {
        id: floatingComponent
        Item {
            width: 80
            height: 80
            FloatingAddButton {}
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        name: "Buttons"
        when: windowShown

        function init() {
            failOnWarning(/.?/)
        }

        function cleanup() {
            Theme.setTheme("standard")
        }

        function spyOn(target, signalName) {
            return createTemporaryObject(spyComponent, root, { target: target, signalName: signalName })
        }

        function test_loadingButtonIgnoresPresses_data() {
            return [
                { tag: "loading", loading: true, clicks: 0 },
                { tag: "loading though the caller allows presses", loading: true, actionEnabled: true, clicks: 0 },
                { tag: "idle", loading: false, clicks: 1 },
                { tag: "idle but not allowed", loading: false, actionEnabled: false, clicks: 0 }
            ]
        }

        function test_loadingButtonIgnoresPresses(data) {
            const props = { loading: data.loading }
            if (data.actionEnabled !== undefined)
                props.actionEnabled = data.actionEnabled
            const button = createTemporaryObject(buttonComponent, root, props)
            const clicked = spyOn(button, "clicked")
            mouseClick(button)
            compare(clicked.count, data.clicks)
            compare(findChild(button, "buttonLoadingRing").visible, data.loading)
            compare(findChild(button, "buttonLabel").visible, !data.loading)
        }

        function test_buttonStopsAnsweringOnceItStartsLoading() {
            const button = createTemporaryObject(buttonComponent, root)
            const clicked = spyOn(button, "clicked")
            mouseClick(button)
            button.loading = true
            mouseClick(button)
            compare(clicked.count, 1)
            button.loading = false
            verify(button.enabled)
        }

        function test_labelColourOfEachVariant_data() {
            return [
                { tag: "primary", variant: "primary", colour: Theme.scaffoldBg },
                { tag: "secondary", variant: "secondary", colour: Theme.primaryGold },
                { tag: "text", variant: "text", colour: Theme.primaryGold },
                { tag: "gold", variant: "gold", colour: Theme.scaffoldBg }
            ]
        }

        function test_labelColourOfEachVariant(data) {
            const button = createTemporaryObject(buttonComponent, root, { variant: data.variant })
            compare(Qt.colorEqual(findChild(button, "buttonLabel").color, data.colour), true)
        }

        function test_fullWidthButtonSpansItsParent() {
            const button = createTemporaryObject(buttonComponent, root, { fullWidth: true })
            compare(button.width, root.width)
        }

        function test_tapScaleTapsOnRelease() {
            const wrapper = createTemporaryObject(tapScaleComponent, root)
            const tapped = spyOn(wrapper, "tapped")
            mousePress(wrapper)
            tryCompare(wrapper, "contentScale", 0.97)
            compare(tapped.count, 0)
            mouseRelease(wrapper)
            compare(tapped.count, 1)
            tryCompare(wrapper, "contentScale", 1.0)
        }

        function test_tapScaleCancelledPressRestoresWithoutTap() {
            const wrapper = createTemporaryObject(tapScaleComponent, root)
            const tapped = spyOn(wrapper, "tapped")
            mousePress(wrapper, 10, 10)
            tryCompare(wrapper, "contentScale", 0.97)
            mouseMove(wrapper, 300, 300)
            mouseRelease(wrapper, 300, 300)
            compare(tapped.count, 0)
            tryCompare(wrapper, "contentScale", 1.0)
        }

        function test_tapScaleIsAButtonToAssistiveTools() {
            const wrapper = createTemporaryObject(tapScaleComponent, root)
            compare(wrapper.Accessible.role, Accessible.Button)
        }

        function test_confirmAnswers_data() {
            return [
                { tag: "Delete", action: "delete", answer: true },
                { tag: "Cancel", action: "cancel", answer: false },
                { tag: "Escape", action: "escape", answer: false }
            ]
        }

        function test_confirmAnswers(data) {
            const dialog = createTemporaryObject(dialogComponent, root)
            let answer = "none"
            dialog.confirm("Delete chat?", "This cannot be undone.").then(value => answer = value)
            tryCompare(dialog, "opened", true)
            compare(findChild(dialog, "dialogTitle").text, "Delete chat?")
            compare(findChild(dialog, "dialogMessage").text, "This cannot be undone.")
            if (data.action === "delete")
                mouseClick(findChild(dialog, "dialogDelete"))
            else if (data.action === "cancel")
                mouseClick(findChild(dialog, "dialogCancel"))
            else
                keyClick(Qt.Key_Escape)
            tryCompare(dialog, "visible", false)
            tryVerify(() => answer !== "none")
            compare(answer, data.answer)
        }

        function test_confirmButtonsSayCancelAndDelete_data() {
            return [
                { tag: "default", actions: [undefined], label: "Delete" },
                { tag: "named action", actions: ["Clear"], label: "Clear" },
                { tag: "default after a named one", actions: ["Clear", undefined], label: "Delete" }
            ]
        }

        function test_confirmButtonsSayCancelAndDelete(data) {
            const dialog = createTemporaryObject(dialogComponent, root)
            for (const action of data.actions) {
                dialog.close()
                tryCompare(dialog, "visible", false)
                dialog.confirm("Delete?", "Sure?", action)
            }
            tryCompare(dialog, "opened", true)
            compare(findChild(dialog, "dialogCancel").text, "Cancel")
            compare(findChild(dialog, "dialogDelete").text, data.label)
            compare(Qt.colorEqual(findChild(dialog, "dialogDelete").background.color, Theme.error), true)
            dialog.close()
            tryCompare(dialog, "visible", false)
        }

        // The floating add button is painted with the gold decoration: the theme's gold in its
        // top left corner shading to its amber in the bottom right, whatever the theme.
        function test_floatingButtonIsGold_data() {
            return Theme.themes.map(theme => ({ tag: theme.id }))
        }

        function test_floatingButtonIsGold(data) {
            Theme.setTheme(data.tag)
            const holder = createTemporaryObject(floatingComponent, root)
            const button = holder.children[0]
            const near = (seen, wanted) => Math.abs(seen.r - wanted.r) < 0.06
                         && Math.abs(seen.g - wanted.g) < 0.06 && Math.abs(seen.b - wanted.b) < 0.06
            tryVerify(() => {
                          const image = grabImage(button)
                          return near(image.pixel(6, 6), Theme.primaryGold)
                              && near(image.pixel(button.width - 7, button.height - 7), Theme.secondaryAmber)
                      }, 2000, data.tag)
        }
    }
}
