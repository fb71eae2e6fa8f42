import QtQuick
import QtQuick.Controls
import Loomwell

// The navigator: a stack of route pages. Pushing a location shows the screen of its route with
// the theme's page transition; the pages below stay alive, so coming back finds them as left.
StackView {
    id: host

    objectName: "routeHost"

    // In and out durations of each page transition, in milliseconds.
    readonly property var durations: ({
            "fadeThrough": [300, 200],
            "glitchSlide": [250, 200],
            "paperSlide": [350, 250],
            "curtainFade": [400, 300],
            "portalWipe": [350, 250]
        })
    readonly property int inDuration: (durations[Theme.pageTransition] || [300, 200])[0]
    readonly property int outDuration: (durations[Theme.pageTransition] || [300, 200])[1]

    // The route table names each route's screen (see Navigation.match).
    function screenFor(match) {
        return "qrc:/Loomwell/screens/" + match.screen;
    }

    function pushLocation(location) {
        const match = Navigation.match(location);
        host.push(pageComponent, {
            "match": match,
            "screen": screenFor(match),
            "progress": 0
        });
        Navigation.reportPushed(match.name);
    }

    function report() {
        Navigation.reportStack(host.depth, host.currentItem ? host.currentItem.match.location : "/");
    }

    onCurrentItemChanged: report()
    Component.onCompleted: {
        const match = Navigation.match("/");
        host.push(pageComponent, {
            "match": match,
            "screen": screenFor(match)
        }, StackView.Immediate);
    }

    Connections {
        target: Navigation
        function onPushRequested(location) {
            host.pushLocation(location);
        }
        function onPopRequested() {
            if (host.depth > 1)
                host.pop();
        }
        function onReplaceRequested(location) {
            const match = Navigation.match(location);
            host.replace(host.currentItem, pageComponent, {
                "match": match,
                "screen": host.screenFor(match),
                "progress": 0
            });
            Navigation.reportPushed(match.name);
        }
        function onHomeRequested() {
            if (host.depth > 1)
                host.pop(null);
        }
    }

    // The page shown says how much of the window's bottom its notices keep clear.
    Binding {
        target: App.notices
        property: "bottomInset"
        value: {
            const screen = host.currentItem ? host.currentItem.screenItem : null;
            return screen && screen.noticeInset !== undefined ? screen.noticeInset : 0;
        }
    }

    Shortcut {
        sequences: [StandardKey.Back, "Esc"]
        enabled: host.depth > 1
        onActivated: {
            // The page decides how it leaves (a settings screen saves first).
            const screen = host.currentItem ? host.currentItem.screenItem : null;
            if (screen && typeof screen.goBack === "function")
                screen.goBack();
            else
                host.pop();
        }
    }

    Component {
        id: pageComponent
        RoutePage {}
    }

    // The entering page runs its own effect from its progress; the page below stays drawn
    // until the new one covers it.
    pushEnter: Transition {
        NumberAnimation {
            property: "progress"
            from: 0
            to: 1
            duration: host.inDuration
        }
    }
    pushExit: Transition {
        PauseAnimation {
            duration: host.inDuration
        }
    }
    popEnter: Transition {
        PauseAnimation {
            duration: 0
        }
    }
    popExit: Transition {
        NumberAnimation {
            property: "progress"
            from: 1
            to: 0
            duration: host.outDuration
        }
    }
    replaceEnter: pushEnter
    replaceExit: pushExit
}
