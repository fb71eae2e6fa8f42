import QtQuick
import QtTest
import Loomwell

// Avatars, empty and error states and the loading placeholders: what they show for the data
// they are given.
Item {
    id: root
    width: 420
    height: 860

    Component {
        id: avatarComponent
        AvatarWidget {
            size: 50
        }
    }

    Component {
        id: errorComponent
        ErrorStateWidget {
            width: 400
            height: 500
        }
    }

    Component {
        id: emptyComponent
        EmptyStateWidget {
            width: 400
            iconName: "chat_bubble_outline"
            title: "No chats yet"
        }
    }

    Component {
        id: emptyWithActionComponent
        EmptyStateWidget {
            width: 400
            title: "No chats yet"
            LoomwellButton {
                objectName: "emptyAction"
                text: "New Chat"
            }
        }
    }

    Component {
        id: chatLoadingComponent
        ShimmerChatLoading {
            width: 400
        }
    }

    Component {
        id: listLoadingComponent
        ShimmerListLoading {
            width: 400
        }
    }

    TestCase {
        name: "Display"
        when: windowShown

        function init() {
            failOnWarning(/.?/)
        }

        function test_avatarPictureOrInitial_data() {
            return [
                { tag: "picture", file: "picture", name: "Seraphine", image: true },
                { tag: "file deleted", file: "deleted", name: "seraphine", image: false, initial: "S" },
                { tag: "no path", file: "none", name: "mira", image: false, initial: "M" },
                { tag: "not an image", file: "garbage", name: "Orrin", image: false, initial: "O" },
                { tag: "no name", file: "none", name: "", image: false, initial: "?" },
                { tag: "missing file, no name", file: "missing", name: "", image: false, initial: "?" }
            ]
        }

        function test_avatarPictureOrInitial(data) {
            let path = ""
            if (data.file === "picture") {
                path = testFiles.writeImage("face.png")
            } else if (data.file === "deleted") {
                path = testFiles.writeImage("gone.png")
                verify(testFiles.remove(path))
            } else if (data.file === "garbage") {
                path = testFiles.writeGarbage("broken.png")
            } else if (data.file === "missing") {
                path = "/nonexistent/folder/avatar.png"
            }
            const avatar = createTemporaryObject(avatarComponent, root, { imagePath: path, name: data.name })
            if (data.image) {
                tryCompare(avatar, "showsImage", true)
                verify(findChild(avatar, "avatarImage").visible)
                verify(!findChild(avatar, "avatarInitial").visible)
            } else {
                compare(avatar.showsImage, false)
                const initial = findChild(avatar, "avatarInitial")
                verify(initial.visible)
                compare(initial.text, data.initial)
                compare(initial.font.pixelSize, 20)
                compare(Qt.colorEqual(initial.color, Theme.primaryGold), true)
            }
        }

        function test_avatarFallsBackWhenItsFileIsDeletedWhileShown() {
            const path = testFiles.writeImage("shown.png")
            const avatar = createTemporaryObject(avatarComponent, root, { imagePath: path, name: "Lyra" })
            tryCompare(avatar, "showsImage", true)
            verify(testFiles.remove(path))
            avatar.refresh()
            tryCompare(avatar, "showsImage", false)
            compare(findChild(avatar, "avatarInitial").text, "L")
        }

        function test_errorStateOffersRetryOnlyWhenRetryable_data() {
            return [
                { tag: "retryable with an action", retry: true, action: true, shown: true },
                { tag: "not retryable", retry: false, action: true, shown: false },
                { tag: "retryable without an action", retry: true, action: false, shown: false }
            ]
        }

        function test_errorStateOffersRetryOnlyWhenRetryable(data) {
            const state = createTemporaryObject(errorComponent, root)
            let retries = 0
            state.fromError({ icon: "key_off", title: "Authentication Failed", message: "Your key was rejected.", retry: data.retry },
                            data.action ? () => retries++ : undefined)
            compare(findChild(state, "errorTitle").text, "Authentication Failed")
            compare(findChild(state, "errorMessage").text, "Your key was rejected.")
            compare(findChild(state, "errorIcon").text, "key_off")
            const button = findChild(state, "errorRetry")
            compare(button.visible, data.shown)
            if (data.shown) {
                compare(button.text, "Try Again")
                compare(button.iconName, "refresh")
                mouseClick(button)
                compare(retries, 1)
            }
        }

        function test_emptyStateShowsItsActionOnlyWhenGiven() {
            const plain = createTemporaryObject(emptyComponent, root)
            compare(findChild(plain, "emptyTitle").text, "No chats yet")
            verify(!findChild(plain, "emptySubtitle").visible)
            const withAction = createTemporaryObject(emptyWithActionComponent, root)
            verify(findChild(withAction, "emptyAction").visible)
            verify(plain.implicitHeight < withAction.implicitHeight)
        }

        function test_loadingPlaceholdersAreAnnounced_data() {
            return [
                { tag: "chat", component: chatLoadingComponent },
                { tag: "list", component: listLoadingComponent }
            ]
        }

        function test_loadingPlaceholdersAreAnnounced(data) {
            const placeholder = createTemporaryObject(data.component, root)
            compare(placeholder.Accessible.name, "Loading content")
        }

        function test_chatPlaceholderBubbles() {
            const placeholder = createTemporaryObject(chatLoadingComponent, root)
            const expected = [
                { x: 0, width: 0.55, height: 62 },
                { right: true, width: 0.45, height: 62 },
                { x: 0, width: 0.65, height: 80 },
                { right: true, width: 0.40, height: 62 }
            ]
            const bubbles = []
            for (let i = 0; i < placeholder.children[0].children.length; ++i) {
                const bubble = findChild(placeholder.children[0].children[i], "shimmerBubble")
                if (bubble)
                    bubbles.push(bubble)
            }
            compare(bubbles.length, expected.length)
            for (let i = 0; i < expected.length; ++i) {
                fuzzyCompare(bubbles[i].width, placeholder.width * expected[i].width, 0.01)
                compare(bubbles[i].height, expected[i].height)
                if (expected[i].right)
                    fuzzyCompare(bubbles[i].x + bubbles[i].width, placeholder.width - 32, 0.01)
                else
                    compare(bubbles[i].x, 0)
            }
        }

        function test_listPlaceholderRowsAndBottomPadding() {
            const twoRows = createTemporaryObject(listLoadingComponent, root, { rowCount: 2 })
            const padded = createTemporaryObject(listLoadingComponent, root, { rowCount: 2, extraBottomPadding: 40 })
            compare(padded.implicitHeight - twoRows.implicitHeight, 40)
            const longer = createTemporaryObject(listLoadingComponent, root, { rowCount: 3 })
            compare(longer.implicitHeight - twoRows.implicitHeight, 80 + 8)
        }

        // A text that changes one part of its style's font keeps the other parts, in every theme.
        function test_themedTextKeepsTheRestOfItsStyle_data() {
            return [
                { tag: "weight", part: "font.weight: Font.Bold", weight: Font.Bold },
                { tag: "size", part: "font.pixelSize: 31", pixelSize: 31 },
                { tag: "letter spacing", part: "font.letterSpacing: 1.2" },
                { tag: "capitals", part: "font.capitalization: Font.AllUppercase" }
            ]
        }

        function test_themedTextKeepsTheRestOfItsStyle(data) {
            const text = Qt.createQmlObject("import QtQuick\nimport Loomwell\nThemedText { text: 'Lore'; "
                                            + "textStyle: 'headlineMedium'; " + data.part + " }", root)
            for (const theme of ["hanami", "standard"]) {
                Theme.setTheme(theme)
                const style = Theme.headlineMedium
                compare(text.font.family, style.family, theme)
                compare(text.font.pixelSize, data.pixelSize || style.pixelSize, theme)
                compare(text.font.weight, data.weight || style.weight, theme)
            }
            text.destroy()
        }
    }
}
