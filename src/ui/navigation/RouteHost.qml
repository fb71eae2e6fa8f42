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

    // The first page waits until the settings say whether the first-run guide is done;
    // navigation asked for before then is kept and done after it.
    property bool started: false
    property var pending: []

    function pageProperties(location, animated) {
        const match = Navigation.match(location);
        const properties = {
            "match": match,
            "screen": screenFor(match)
        };
        if (animated)
            properties.progress = 0;
        return properties;
    }

    // Sent to the guide while it is already shown: it is never stacked on itself. Anything else
    // the first-run rule sends elsewhere opens there as the asked-for page would have.
    function alreadyOnGuide(location, target) {
        return target !== location && !Navigation.onboardingDone && host.currentItem !== null && host.currentItem.match.location === target;
    }

    // kind: "push" or "replace" (the current page gives way).
    function openLocation(kind, location) {
        if (!started) {
            pending.push([kind, location]);
            return;
        }
        const target = Navigation.redirect(location);
        if (alreadyOnGuide(location, target))
            return;
        const properties = pageProperties(target, true);
        if (kind === "push")
            host.push(pageComponent, properties);
        else
            host.replace(host.currentItem, pageComponent, properties);
        Navigation.reportPushed(properties.match.name);
    }

    function start() {
        if (started || !Navigation.onboardingKnown)
            return;
        started = true;
        host.push(pageComponent, pageProperties(Navigation.initialLocation(), false), StackView.Immediate);
        const queued = pending;
        pending = [];
        for (const [kind, location] of queued)
            openLocation(kind, location);
    }

    // Leaves every page, the top one first, as its back arrow would (each saves what it must, or
    // asks), then runs `done`; not when a page stays (the user chose to, or its save failed).
    function leaveAll(done, ending) {
        const leaveFrom = index => {
            if (index < 0) {
                done();
                return;
            }
            const page = host.get(index, StackView.DontLoad);
            const screen = page ? page.screenItem : null;
            if (screen && typeof screen.leave === "function")
                screen.leave(() => leaveFrom(index - 1), ending);
            else
                leaveFrom(index - 1);
        };
        leaveFrom(host.depth - 1);
    }

    function report() {
        Navigation.reportStack(host.depth, host.currentItem ? host.currentItem.match.location : "/");
    }

    onCurrentItemChanged: report()
    Component.onCompleted: start()

    Connections {
        target: Navigation
        function onPushRequested(location) {
            host.openLocation("push", location);
        }
        function onPopRequested() {
            if (host.depth > 1)
                host.pop();
        }
        function onReplaceRequested(location) {
            host.openLocation("replace", location);
        }
        function onHomeRequested() {
            if (host.depth > 1)
                host.pop(null);
        }
        // Completing the guide (or, in principle, losing that) starts the stack afresh at the
        // page the rule now opens on.
        function onOnboardingChanged() {
            if (!host.started) {
                host.start();
                return;
            }
            const target = Navigation.initialLocation();
            if (host.depth === 1 && host.get(0).match.location === target)
                return;
            const properties = host.pageProperties(target, true);
            host.replace(null, pageComponent, properties);
            Navigation.reportPushed(properties.match.name);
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
