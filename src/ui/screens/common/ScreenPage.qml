import QtQuick
import QtQuick.Layouts
import Loomwell

// Every screen's page: the app bar (back arrow, title, actions) above the content, and the
// content's states driven by the view model: a loading placeholder, the error state with its
// retry, the empty state, or the content itself. The view model's errors and notices are shown
// by the window's notice host, so they outlive the page and show above its sheets.
//
//     ScreenPage {
//         title: "Personas"
//         viewModel: PersonasModel { id: personas }
//         empty: personas.list.empty
//         emptyTitle: "No personas yet"
//         ListView { anchors.fill: parent; model: personas.list }
//     }
FocusScope {
    id: page

    property string title
    // A ScreenModel (or none, for a page with nothing to load).
    property QtObject viewModel: null
    property bool canGoBack: Navigation.depth > 1
    // Runs instead of leaving the page when set (a mode the leading button ends).
    property var backAction: null
    property string backIcon: "arrow_back"
    property string backLabel: "Back"
    property bool showAppBar: true
    // Replaces the title text in the bar (an avatar and a name, say).
    property Component titleContent: null
    // Loaded, and nothing to show: the empty state stands in for the content.
    property bool empty: false
    property string emptyIcon: "inbox"
    property string emptyTitle
    property string emptyMessage
    // What stands in while the view model loads.
    property Component loadingPlaceholder: ShimmerListLoading {}
    // What stands in when it failed, in place of the error state with its retry.
    property Component errorPlaceholder: null
    // Runs before the page closes by its back arrow, the back key or the window closing: called
    // with a function that lets the page go, which it calls once the page may go (after saving,
    // say), and whether the app is ending without the user (a logout), when there is nobody to
    // ask. A guard that waits for its view model keeps the function in `pendingLeave` and calls
    // finishLeaving() when the model is done.
    property var leaveGuard: null
    property var pendingLeave: null
    // How far the window's notices keep from the bottom while this page shows.
    property real noticeInset: 0
    // The sheets, dialogs and menus this page opens, by name, each with the function that
    // opens it as the user would: loomwell-shots pictures each one ("<route>-<name>.png").
    property var surfaces: ({})

    default property alias content: contentArea.data
    property alias actions: appBar.actions
    readonly property alias appBar: appBar

    readonly property int status: viewModel ? viewModel.status : ScreenModel.Ready
    readonly property bool ready: status === ScreenModel.Ready

    Connections {
        target: page.viewModel
        ignoreUnknownSignals: true
        function onErrorRaised(info) {
            App.notices.showError(info.icon, info.title, info.message, 8000)
        }
        function onNotice(text, tone) {
            App.notices.showInTone(text, tone, 4000)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        LoomwellAppBar {
            id: appBar
            Layout.fillWidth: true
            visible: page.showAppBar
            title: page.title
            titleContent: page.titleContent
            canGoBack: page.canGoBack
            backIcon: page.backIcon
            backLabel: page.backLabel
            onBack: page.goBack()
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Loader {
                objectName: "screenLoading"
                anchors.fill: parent
                active: page.status === ScreenModel.Loading
                sourceComponent: page.loadingPlaceholder
            }

            ErrorStateWidget {
                id: errorState
                objectName: "screenError"
                anchors.fill: parent
                visible: page.status === ScreenModel.Error && !page.errorPlaceholder
            }

            Loader {
                anchors.fill: parent
                active: page.status === ScreenModel.Error && !!page.errorPlaceholder
                sourceComponent: page.errorPlaceholder
            }

            EmptyStateWidget {
                objectName: "screenEmpty"
                anchors.fill: parent
                visible: page.ready && page.empty
                iconName: page.emptyIcon
                title: page.emptyTitle
                subtitle: page.emptyMessage
            }

            Item {
                id: contentArea
                objectName: "screenContent"
                anchors.fill: parent
                visible: page.ready && !page.empty
            }
        }
    }

    // Closes the page as its back arrow does, through the leave guard when there is one.
    function goBack() {
        if (typeof backAction === "function")
            backAction()
        else
            leave(() => Navigation.pop(), false)
    }

    // Does what leaving the page needs (saving, asking), then runs `done`; never when the
    // user chose to stay or the save failed.
    function leave(done, ending) {
        if (typeof leaveGuard === "function")
            leaveGuard(done, ending)
        else
            done()
    }

    function finishLeaving() {
        const done = pendingLeave
        pendingLeave = null
        if (typeof done === "function")
            done()
    }

    // Opens one of `surfaces`; false when the page has no such surface.
    function openSurface(name) {
        const open = surfaces[name]
        if (typeof open !== "function")
            return false
        open()
        return true
    }

    function showError() {
        if (status === ScreenModel.Error)
            errorState.fromError(viewModel.error, () => viewModel.reload())
    }
    onStatusChanged: showError()
    Component.onCompleted: showError()
}
