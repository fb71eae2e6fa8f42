import QtQuick
import Qt5Compat.GraphicalEffects
import Loomwell

// A round avatar: the picture at imagePath filling the circle, or, when there is no picture,
// the file is gone or cannot be read, the first letter of the name (or "?").
Rectangle {
    id: avatar

    property string imagePath
    property string name
    property real size: 48
    // Keep the decoded picture in the image cache: for lists that show the same avatars again
    // as they scroll. Off where the file may change under the same name.
    property bool cached: false
    // Re-checks the file, for when it may have changed on disk while shown.
    function refresh() {
        resolvedUrl = LocalFiles.imageUrl(imagePath)
    }

    property url resolvedUrl
    readonly property bool showsImage: picture.status === Image.Ready && resolvedUrl.toString() !== ""
    readonly property string initial: name.length > 0 ? name.charAt(0).toUpperCase() : "?"

    width: size
    height: size
    implicitWidth: size
    implicitHeight: size
    radius: size / 2
    color: Theme.elevatedBg
    border.width: 1
    border.color: Theme.border
    Accessible.role: Accessible.Graphic
    Accessible.name: name
    onImagePathChanged: refresh()
    Component.onCompleted: refresh()

    Image {
        id: picture
        anchors.fill: parent
        anchors.margins: 1
        source: avatar.resolvedUrl
        fillMode: Image.PreserveAspectCrop
        sourceSize.width: avatar.size * 2
        sourceSize.height: avatar.size * 2
        asynchronous: true
        cache: avatar.cached
        smooth: true
        visible: false
    }

    Rectangle {
        id: circleMask
        anchors.fill: picture
        radius: width / 2
        visible: false
    }

    OpacityMask {
        objectName: "avatarImage"
        anchors.fill: picture
        source: picture
        maskSource: circleMask
        visible: avatar.showsImage
    }

    ThemedText {
        objectName: "avatarInitial"
        anchors.centerIn: parent
        visible: !avatar.showsImage
        text: avatar.initial
        font.family: Theme.uiFont
        font.pixelSize: avatar.size * 0.4
        font.weight: Font.DemiBold
        color: Theme.primaryGold
    }
}
