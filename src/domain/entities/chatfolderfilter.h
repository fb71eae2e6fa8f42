#pragma once

#include <QtGlobal>

// Which folder the chat list shows: every chat, only chats outside any folder, or the chats
// directly inside one folder (not those of its sub-folders).
struct ChatFolderFilter {
    enum class Kind { all, unfiled, folder };

    Kind kind = Kind::all;
    qint64 folderId = 0; // only meaningful for Kind::folder

    static ChatFolderFilter all() { return {}; }
    static ChatFolderFilter unfiled() { return { Kind::unfiled, 0 }; }
    static ChatFolderFilter folder(qint64 id) { return { Kind::folder, id }; }

    bool operator==(const ChatFolderFilter&) const = default;
};
