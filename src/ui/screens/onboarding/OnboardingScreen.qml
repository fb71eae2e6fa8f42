import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// The first-run guide: seven pages side by side, moved by swiping or by the bottom bar's
// "Back" and "Next"; the last page's "Start Chatting" stores everything and opens home.
ScreenPage {
    id: screen

    property var route

    objectName: "onboardingScreen"
    showAppBar: false
    viewModel: OnboardingModel {
        id: guide
        onCompleted: Navigation.goHome()
    }
    // Every page but the first, pictured as the user would reach it.
    surfaces: ({
            "provider": () => screen.showPage(1, ""),
            "api-key": () => screen.showPage(2, "openrouter"),
            "persona": () => screen.showPage(3, ""),
            "prompt-choice": () => screen.showPage(4, ""),
            "prompt-config": () => screen.showPage(5, "paprika"),
            "ready": () => screen.showPage(6, "")
        })

    function showPage(index, choice) {
        if (index === 2 && choice.length > 0)
            guide.providerId = choice;
        if (index === 5 && choice.length > 0)
            guide.promptType = choice;
        guide.currentPage = index;
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        SwipeView {
            id: pager
            objectName: "onboardingPager"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            currentIndex: guide.currentPage
            // A swipe forward past a page that is not filled in yet springs back.
            onCurrentIndexChanged: {
                if (currentIndex > guide.currentPage && !guide.canLeave(guide.currentPage))
                    currentIndex = Qt.binding(() => guide.currentPage);
                else
                    guide.currentPage = currentIndex;
            }

            WelcomePage {}
            ProviderPage {
                onboarding: guide
            }
            ApiKeyPage {
                onboarding: guide
            }
            PersonaPage {
                onboarding: guide
            }
            PromptChoicePage {
                onboarding: guide
            }
            PromptConfigPage {
                onboarding: guide
            }
            ReadyPage {
                onboarding: guide
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 0.5
            color: Theme.divider
        }

        // The bottom bar: "Back", the page dots, and "Next" or "Start Chatting"; the dots take
        // the room between the buttons, so the wide last button never covers them.
        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: false
            Layout.preferredHeight: 76
            Layout.leftMargin: 12
            Layout.rightMargin: 16
            spacing: 8

            Item {
                Layout.preferredWidth: backButton.implicitWidth
                Layout.fillHeight: true

                LoomwellButton {
                    id: backButton
                    objectName: "onboardingBack"
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    variant: "text"
                    text: "Back"
                    visible: guide.currentPage > 0
                    onClicked: guide.back()
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                Row {
                    objectName: "pageDots"
                    anchors.centerIn: parent
                    spacing: 5

                    Repeater {
                        model: guide.pageCount

                        delegate: Rectangle {
                            required property int index
                            readonly property bool current: index === guide.currentPage
                            width: current ? 22 : 8
                            height: 8
                            radius: 4
                            color: current ? Theme.primaryGold : Theme.alpha(Theme.textTertiary, 0.5)

                            Behavior on width {
                                NumberAnimation {
                                    duration: 250
                                    easing.type: Easing.InOutCubic
                                }
                            }
                        }
                    }
                }
            }

            Item {
                Layout.preferredWidth: nextButton.implicitWidth
                Layout.fillHeight: true

                LoomwellButton {
                    id: nextButton
                    readonly property bool last: guide.currentPage === guide.pageCount - 1
                    objectName: last ? "startChatting" : "onboardingNext"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    variant: last ? "gold" : "primary"
                    text: last ? "Start Chatting" : "Next"
                    actionEnabled: last || guide.canGoNext
                    loading: last && guide.completing
                    onClicked: last ? guide.complete() : guide.next()
                }
            }
        }
    }
}
