#pragma once

#include "chatfolderfilter.h"
#include "chatsortmode.h"

#include <QList>
#include <QString>

#include <optional>

// The chat list's filter and ordering.
class ChatListFilter {
public:
    struct Fields {
        ChatFolderFilter folderFilter;
        QList<qint64> tagIdsAnd; // a chat must carry every one of these tags
        ChatSortMode sortMode = ChatSortMode::lastMessage;
        bool groupByFolder = false;

        bool operator==(const Fields&) const = default;
    };

    ChatListFilter() = default;
    explicit ChatListFilter(Fields fields)
        : m(std::move(fields))
    {
    }

    const ChatFolderFilter& folderFilter() const { return m.folderFilter; }
    const QList<qint64>& tagIdsAnd() const { return m.tagIdsAnd; }
    ChatSortMode sortMode() const { return m.sortMode; }
    bool groupByFolder() const { return m.groupByFolder; }

    ChatListFilter withFolderFilter(ChatFolderFilter value) const
    {
        ChatListFilter copy = *this;
        copy.m.folderFilter = value;
        return copy;
    }
    ChatListFilter withTagIdsAnd(QList<qint64> value) const
    {
        ChatListFilter copy = *this;
        copy.m.tagIdsAnd = std::move(value);
        return copy;
    }
    ChatListFilter withSortMode(ChatSortMode value) const
    {
        ChatListFilter copy = *this;
        copy.m.sortMode = value;
        return copy;
    }
    ChatListFilter withGroupByFolder(bool value) const
    {
        ChatListFilter copy = *this;
        copy.m.groupByFolder = value;
        return copy;
    }

    const Fields& fields() const { return m; }
    bool operator==(const ChatListFilter&) const = default;

private:
    Fields m;
};

// "all", "unfiled", "folder:12". An absent, empty or unknown text, and "folder:" followed by
// anything but an integer, read as all(); whether the folder exists is checked elsewhere.
ChatFolderFilter chatFolderFilterFromStorageString(const std::optional<QString>& text);
QString chatFolderFilterToStorageString(const ChatFolderFilter& filter);
// "ChatFolderFilter.all()", "ChatFolderFilter.unfiled()", "ChatFolderFilter.folder(folderId: 12)".
QString chatFolderFilterText(const ChatFolderFilter& filter);

// The storage key of a sort mode ("lastMessage", "updated", "created", "titleAsc", "titleDesc").
QString chatSortModeKey(ChatSortMode mode);
// The mode whose key equals the text exactly; lastMessage for anything else.
ChatSortMode chatSortModeFromKey(const std::optional<QString>& key);
