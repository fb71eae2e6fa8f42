import QtQuick
import Loomwell

// A settings entry with a switch at its end, showing a stored setting of App.settings and
// writing it when flipped; the switch shows what is stored once the write is done.
SettingsEntry {
    id: entry

    // The name of the setting in App.settings.
    property string setting
    readonly property bool stored: !!App.settings && !!App.settings[setting]

    subtitleLines: 0
    trailing: LoomwellSwitch {
        objectName: entry.objectName.length > 0 ? entry.objectName + "Switch" : ""
        checked: entry.stored
        onToggled: {
            App.settings[entry.setting] = checked
            checked = Qt.binding(() => entry.stored)
        }
    }
}
