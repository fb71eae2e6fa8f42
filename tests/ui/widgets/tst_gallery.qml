import QtQuick
import QtTest
import Loomwell

// The gallery holds every control in its states: it must build, and follow a theme switch,
// in each theme without a single QML warning.
Item {
    id: root
    width: 420
    height: 860

    Component {
        id: galleryComponent
        WidgetGallery {
            anchors.fill: parent
        }
    }

    TestCase {
        name: "Gallery"
        when: windowShown

        function init() {
            failOnWarning(/.?/)
        }

        function cleanup() {
            Theme.setTheme("standard")
        }

        function test_everyThemeDrawsTheGalleryCleanly_data() {
            return Theme.themes.map(theme => ({ tag: theme.id, id: theme.id }))
        }

        function test_everyThemeDrawsTheGalleryCleanly(data) {
            const gallery = createTemporaryObject(galleryComponent, root)
            Theme.setTheme(data.id)
            compare(Theme.themeId, data.id)
            compare(Qt.colorEqual(gallery.color, Theme.scaffoldBg), true)
            waitForRendering(gallery)
            gallery.showLoading = true
            waitForRendering(gallery)
            gallery.demoConfirm()
            waitForRendering(gallery)
            gallery.demoMenu()
            waitForRendering(gallery)
        }
    }
}
