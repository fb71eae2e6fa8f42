import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// Every common control in its states, on one scrolling page, for looking at a theme's controls
// side by side. `showLoading` swaps the lower half for the loading placeholders.
Rectangle {
    id: gallery

    property bool showLoading: false
    property string avatarPath: ""
    property bool canGoBack: true

    // The app bar's back arrow; whoever shows the gallery decides where it leads.
    signal back

    // Opens the confirm dialog with sample texts, as the "Delete everything" button does.
    function demoConfirm() {
        confirmDialog.confirm("Delete chat?", "This chat and all its messages will be permanently deleted.")
    }

    // Opens the sample pop-up menu of the app bar.
    function demoMenu() {
        sampleMenu.open()
    }

    objectName: "widgetGallery"
    color: Theme.scaffoldBg
    implicitWidth: 420
    implicitHeight: 860

    LoomwellAppBar {
        id: appBar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        title: "Widgets"
        canGoBack: gallery.canGoBack
        onBack: gallery.back()

        ToolButton {
            width: 48
            height: 48
            Accessible.name: "Loading placeholders"
            onClicked: gallery.showLoading = !gallery.showLoading
            contentItem: MaterialIcon {
                name: gallery.showLoading ? "visibility" : "hourglass_empty"
                color: Theme.textPrimary
            }
            background: null
        }

        ToolButton {
            id: moreButton
            width: 48
            height: 48
            Accessible.name: "More"
            onClicked: gallery.demoMenu()
            contentItem: MaterialIcon {
                name: "more_vert"
                color: Theme.textPrimary
            }
            background: null
            LoomwellToolTip {
                text: "More"
                visible: moreButton.hovered
            }
        }
    }

    LoomwellMenu {
        id: sampleMenu
        x: gallery.width - width - 8
        y: appBar.height
        LoomwellMenuItem { text: "Rename"; iconName: "edit" }
        LoomwellMenuItem { text: "Move to folder"; iconName: "drive_file_move" }
        LoomwellMenuItem { text: "Archived"; iconName: "archive"; enabled: false }
        LoomwellMenuItem { text: "Delete"; iconName: "delete"; destructive: true }
    }

    Flickable {
        id: flick
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: content.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: content
            width: flick.width
            spacing: 4

            GallerySection {
                caption: "Theme"
                Flow {
                    Layout.fillWidth: true
                    spacing: 6
                    Repeater {
                        model: Theme.themes
                        delegate: LoomwellButton {
                            required property var modelData
                            text: modelData.name
                            variant: Theme.themeId === modelData.id ? "primary" : "secondary"
                            topPadding: 6
                            bottomPadding: 6
                            leftPadding: 10
                            rightPadding: 10
                            onClicked: Theme.setTheme(modelData.id)
                        }
                    }
                }
            }

            GallerySection {
                caption: "Buttons"
                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    LoomwellButton { text: "Primary"; variant: "primary" }
                    LoomwellButton { text: "Secondary"; variant: "secondary"; iconName: "add" }
                    LoomwellButton { text: "Text"; variant: "text"; iconName: "refresh" }
                    LoomwellButton { text: "Gold"; variant: "gold"; iconName: "auto_awesome" }
                    LoomwellButton { text: "Loading"; variant: "primary"; loading: true }
                    LoomwellButton { text: "Loading"; variant: "gold"; loading: true }
                    LoomwellButton { text: "Disabled"; variant: "primary"; actionEnabled: false }
                    LoomwellButton { text: "Disabled"; variant: "secondary"; actionEnabled: false }
                }
                LoomwellButton {
                    text: "Start Chatting"
                    variant: "gold"
                    fullWidth: true
                }
            }

            GallerySection {
                caption: "Loading placeholders"
                visible: gallery.showLoading
                ShimmerListLoading {
                    Layout.fillWidth: true
                    Layout.leftMargin: -16
                    Layout.rightMargin: -16
                    rowCount: 3
                }
                ShimmerChatLoading {
                    Layout.fillWidth: true
                    Layout.leftMargin: -16
                    Layout.rightMargin: -16
                }
            }

            GallerySection {
                caption: "Cards and avatars"
                visible: !gallery.showLoading
                LoomwellCard {
                    Layout.fillWidth: true
                    tappable: true
                    RowLayout {
                        width: parent.width
                        spacing: 12
                        AvatarWidget {
                            imagePath: gallery.avatarPath
                            name: "Seraphine"
                            size: 48
                        }
                        AvatarWidget { name: "mira"; size: 48 }
                        AvatarWidget { name: ""; size: 48 }
                        AvatarWidget { imagePath: "/nonexistent/avatar.png"; name: "Orrin"; size: 32 }
                        ThemedText {
                            Layout.fillWidth: true
                            text: "A card with a tap ripple"
                            textStyle: "bodyMedium"
                            wrapMode: Text.WordWrap
                        }
                    }
                }
                TapScale {
                    Layout.fillWidth: true
                    LoomwellCard {
                        width: parent.width
                        ThemedText { text: "Press me: TapScale"; textStyle: "titleSmall" }
                    }
                }
            }

            GallerySection {
                caption: "Inputs"
                visible: !gallery.showLoading
                LoomwellTextField {
                    id: nameField
                    Layout.fillWidth: true
                    label: "Name"
                    hint: "Your character's name"
                    helperText: "Shown in the chat list and in messages."
                    validator: text => text.trim() === "" ? "Name is required" : ""
                    trailing: Component {
                        ToolButton {
                            width: 40
                            height: 40
                            onClicked: nameField.validate()
                            contentItem: MaterialIcon { name: "check"; size: 20 }
                            background: null
                        }
                    }
                }
                LoomwellTextField {
                    Layout.fillWidth: true
                    label: "Description"
                    hint: "Several lines..."
                    minLines: 3
                    maxLines: 5
                }
                LoomwellTextField {
                    Layout.fillWidth: true
                    label: "API key"
                    text: "sk-secret"
                    obscureText: true
                }
                SegmentedRadioGroup {
                    id: segmented
                    Layout.fillWidth: true
                    label: "Message style"
                    options: [{ value: "compact", label: "Compact" }, { value: "cozy", label: "Cozy" },
                        { value: "roomy", label: "Roomy" }]
                    selectedValue: "cozy"
                    onActivated: value => selectedValue = value
                }
                ThreeStateDropdown {
                    id: violence
                    Layout.fillWidth: true
                    label: "Violence"
                    value: "encouraged"
                    onActivated: value => violence.value = value
                }
                ThreeStateDropdown {
                    Layout.fillWidth: true
                    label: "Romance"
                    value: "forbidden"
                }
                ThreeStateDropdown {
                    Layout.fillWidth: true
                    label: "Disabled"
                    value: "allowed"
                    enabled: false
                }
                RowLayout {
                    spacing: 16
                    LoomwellSwitch { checked: true }
                    LoomwellSwitch { checked: false }
                    LoomwellSlider { Layout.fillWidth: true; value: 0.4 }
                    ProgressRing {}
                }
            }

            GallerySection {
                caption: "Chips"
                visible: !gallery.showLoading
                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    LoomwellChip { text: "fantasy"; tappable: true }
                    LoomwellChip { text: "Favourites"; iconName: "star"; selected: true; tappable: true }
                    LoomwellChip { text: "slow burn" }
                }
            }

            GallerySection {
                caption: "Settings rows"
                visible: !gallery.showLoading
                Rectangle {
                    Layout.fillWidth: true
                    Layout.leftMargin: -16
                    Layout.rightMargin: -16
                    implicitHeight: tiles.implicitHeight
                    color: Theme.surfaceBg
                    ColumnLayout {
                        id: tiles
                        width: parent.width
                        spacing: 0
                        SettingTile {
                            Layout.fillWidth: true
                            iconName: "api"
                            title: "API Connection"
                            subtitle: "Base URL, model and key"
                            tappable: true
                        }
                        SettingTile {
                            Layout.fillWidth: true
                            iconName: "stream"
                            title: "Streaming"
                            trailing: Component { LoomwellSwitch { checked: true } }
                        }
                    }
                }
                LoomwellButton {
                    text: "Delete everything"
                    variant: "secondary"
                    iconName: "delete"
                    onClicked: gallery.demoConfirm()
                }
            }

            GallerySection {
                caption: "Empty and error states"
                visible: !gallery.showLoading
                LoomwellCard {
                    Layout.fillWidth: true
                    EmptyStateWidget {
                        width: parent.width
                        iconName: "chat_bubble_outline"
                        title: "No chats yet"
                        subtitle: "Start a conversation from a character's page."
                        LoomwellButton { text: "Browse characters"; variant: "primary" }
                    }
                }
                LoomwellCard {
                    Layout.fillWidth: true
                    ErrorStateWidget {
                        width: parent.width
                        Component.onCompleted: fromError({
                            icon: "wifi_off",
                            title: "No Connection",
                            message: "Could not reach the server. Check your internet connection or make sure your local AI provider is running.",
                            retry: true
                        }, () => {})
                    }
                }
            }
        }
    }

    LoomwellDialog {
        id: confirmDialog
    }
}
