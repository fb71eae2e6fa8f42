import QtQuick
import QtTest
import Loomwell

// Choices, fields, setting rows and the app bar: what the user can change and what they report.
Item {
    id: root
    width: 420
    height: 860

    Component {
        id: dropdownComponent
        ThreeStateDropdown {
            width: 400
            label: "Violence"
        }
    }

    Component {
        id: segmentedComponent
        SegmentedRadioGroup {
            width: 400
            label: "Density"
            options: [{ value: "compact", label: "Compact" }, { value: "cozy", label: "Cozy" }, { value: "roomy", label: "Roomy" }]
            selectedValue: "cozy"
        }
    }

    Component {
        id: fieldComponent
        LoomwellTextField {
            width: 400
            label: "Name"
            validator: text => text.trim() === "" ? "Name is required" : ""
        }
    }

    Component {
        id: formComponent
        LoomwellForm {
            width: 400
            property alias name: nameField
            property alias greeting: greetingField
            LoomwellTextField {
                id: nameField
                label: "Name"
                validator: text => text === "" ? "Name is required" : ""
            }
            Item {
                implicitHeight: greetingField.implicitHeight
                LoomwellTextField {
                    id: greetingField
                    label: "Greeting"
                    maxLines: 3
                    validator: text => text.length > 5 ? "Too long" : ""
                }
            }
        }
    }

    Component {
        id: tileComponent
        SettingTile {
            width: 400
            iconName: "palette"
            title: "Theme"
        }
    }

    Component {
        id: switchComponent
        LoomwellSwitch {}
    }

    Component {
        id: appBarComponent
        LoomwellAppBar {
            width: 400
            title: "Characters"
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        name: "Inputs"
        when: windowShown

        function init() {
            failOnWarning(/.?/)
        }

        function spyOn(target, signalName) {
            return createTemporaryObject(spyComponent, root, { target: target, signalName: signalName })
        }

        function test_dropdownShowsEachStateWithItsWord_data() {
            return [
                { tag: "encouraged", value: "encouraged", word: "Encouraged" },
                { tag: "allowed", value: "allowed", word: "Allowed" },
                { tag: "forbidden", value: "forbidden", word: "Forbidden" }
            ]
        }

        function test_dropdownShowsEachStateWithItsWord(data) {
            const dropdown = createTemporaryObject(dropdownComponent, root, { value: data.value })
            compare(findChild(dropdown, "dropdownValue").text, data.word)
        }

        function test_dropdownChoosingAStateReportsIt() {
            const dropdown = createTemporaryObject(dropdownComponent, root, { value: "allowed" })
            const activated = spyOn(dropdown, "activated")
            const box = findChild(dropdown, "dropdownBox")
            mouseClick(box)
            tryCompare(box.popup, "opened", true)
            const option = findChild(box.popup.contentItem, "option_forbidden")
            verify(option)
            mouseClick(option)
            compare(activated.count, 1)
            compare(activated.signalArguments[0][0], "forbidden")
        }

        function test_disabledDropdownShowsItsValueButCannotChange() {
            const dropdown = createTemporaryObject(dropdownComponent, root, { value: "forbidden", enabled: false })
            const activated = spyOn(dropdown, "activated")
            const box = findChild(dropdown, "dropdownBox")
            compare(findChild(dropdown, "dropdownValue").text, "Forbidden")
            mouseClick(box)
            verify(!box.popup.visible)
            box.forceActiveFocus()
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Space)
            verify(!box.popup.visible)
            compare(activated.count, 0)
            compare(findChild(dropdown, "dropdownValue").text, "Forbidden")
            compare(Qt.colorEqual(findChild(dropdown, "dropdownLabel").color, Theme.textTertiary), true)
            compare(Qt.colorEqual(dropdown.iconColor("forbidden"), Theme.textTertiary), true)
        }

        function test_dropdownIconColoursWhenEnabled_data() {
            return [
                { tag: "encouraged", value: "encouraged", colour: Theme.success },
                { tag: "allowed", value: "allowed", colour: Theme.textSecondary },
                { tag: "forbidden", value: "forbidden", colour: Theme.error }
            ]
        }

        function test_dropdownIconColoursWhenEnabled(data) {
            const dropdown = createTemporaryObject(dropdownComponent, root)
            compare(Qt.colorEqual(dropdown.iconColor(data.value), data.colour), true)
        }

        function test_segmentTapReportsItsValue() {
            const group = createTemporaryObject(segmentedComponent, root)
            const activated = spyOn(group, "activated")
            mouseClick(findChild(group, "segment_roomy"))
            compare(activated.count, 1)
            compare(activated.signalArguments[0][0], "roomy")
            verify(findChild(group, "segment_cozy").selected)
            verify(!findChild(group, "segment_roomy").selected)
        }

        function test_fieldValidatorRunsWhenTheFormIsChecked() {
            const field = createTemporaryObject(fieldComponent, root)
            compare(field.errorText, "")
            verify(!field.validate())
            compare(field.errorText, "Name is required")
            compare(findChild(field, "fieldHelper").text, "Name is required")
            field.input.forceActiveFocus()
            keyClick(Qt.Key_A)
            compare(field.text, "a")
            verify(field.validate())
            compare(field.errorText, "")
        }

        function test_formChecksEveryFieldAtOnce() {
            const form = createTemporaryObject(formComponent, root)
            form.greeting.text = "far too long"
            verify(!form.validate())
            compare(form.name.errorText, "Name is required")
            compare(form.greeting.errorText, "Too long")
            form.name.text = "Mira"
            form.greeting.text = "Hi"
            verify(form.validate())
            compare(form.name.errorText, "")
            compare(form.greeting.errorText, "")
        }

        function test_fieldTextSetFromOutsideReachesTheEditor() {
            const field = createTemporaryObject(fieldComponent, root, { text: "Mira" })
            compare(field.input.text, "Mira")
            field.text = "Orrin"
            compare(field.input.text, "Orrin")
        }

        function test_settingTileEnd_data() {
            return [
                { tag: "tappable", tappable: true, trailing: false, chevron: true },
                { tag: "tappable with a control", tappable: true, trailing: true, chevron: false },
                { tag: "not tappable", tappable: false, trailing: false, chevron: false }
            ]
        }

        function test_settingTileEnd(data) {
            const tile = createTemporaryObject(tileComponent, root, {
                tappable: data.tappable,
                trailing: data.trailing ? switchComponent : null
            })
            const tapped = spyOn(tile, "tapped")
            compare(findChild(tile, "tileChevron").visible, data.chevron)
            compare(findChild(tile, "tileTrailing").visible, data.trailing)
            mouseClick(tile, 60, tile.height / 2)
            compare(tapped.count, data.tappable ? 1 : 0)
        }

        function test_appBarBackArrowOnlyWhenItCanGoBack() {
            const bar = createTemporaryObject(appBarComponent, root)
            const back = spyOn(bar, "back")
            const arrow = findChild(bar, "appBarBack")
            verify(!arrow.visible)
            bar.canGoBack = true
            verify(arrow.visible)
            compare(arrow.contentItem.size, 20)
            mouseClick(arrow)
            compare(back.count, 1)
            compare(findChild(bar, "appBarTitle").text, "Characters")
        }
    }
}
