import QtQuick
import Loomwell

// What a screen that is not part of this version yet shows instead: a calm note, not an error.
EmptyStateWidget {
    property string icon: "construction"
    property string message: "This part of Loomwell is coming soon."

    objectName: "comingSoon"
    iconName: icon
    subtitle: message
}
