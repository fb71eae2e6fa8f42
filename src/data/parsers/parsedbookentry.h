#pragma once

#include <QString>
#include <QStringList>

// One entry of a lorebook as read from a file, before it is stored. The fields carry the names
// of the LorebookEntryEntity fields they become.
struct ParsedBookEntry {
    QString name;
    QStringList keys;
    QStringList secondaryKeys;
    QString content;
    bool isEnabled = true;
    qint64 insertionOrder = 100;
    qint64 priority = 10;
    bool caseSensitive = false;
    bool selective = false;
    bool constant = false;
    QString position = QStringLiteral("after_char");

    bool operator==(const ParsedBookEntry&) const = default;
};
