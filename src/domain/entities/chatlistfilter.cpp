/*
 * Converts the chat list's folder filter and sort mode to and from short storage strings. Reading
 * is tolerant: text that is missing or not recognised yields a default instead of an error. The
 * writers use the spellings the readers expect, so a written filter or mode reads back unchanged.
 */
#include "chatlistfilter.h"

namespace {

const QList<ChatSortMode>& allSortModes()
{
    // A mode left out of this list would still be written by chatSortModeKey but would read back
    // as lastMessage.
    static const QList<ChatSortMode> modes { ChatSortMode::lastMessage, ChatSortMode::updated,
        ChatSortMode::created, ChatSortMode::titleAsc, ChatSortMode::titleDesc };
    return modes;
}

} // namespace

ChatFolderFilter chatFolderFilterFromStorageString(const std::optional<QString>& text)
{
    if (!text)
        return ChatFolderFilter::all();
    if (*text == QLatin1String("unfiled"))
        return ChatFolderFilter::unfiled();
    const QLatin1String folderPrefix("folder:");
    if (text->startsWith(folderPrefix)) {
        bool ok = false;
        // For "folder:12" the prefix is 7 characters long, which leaves "12" and gives id 12. A
        // number too large for 64 bits clears ok as well.
        const qint64 id = text->mid(folderPrefix.size()).toLongLong(&ok);
        if (ok)
            return ChatFolderFilter::folder(id);
    }
    return ChatFolderFilter::all();
}

QString chatFolderFilterToStorageString(const ChatFolderFilter& filter)
{
    switch (filter.kind) {
    case ChatFolderFilter::Kind::unfiled:
        return QStringLiteral("unfiled");
    case ChatFolderFilter::Kind::folder:
        return QStringLiteral("folder:%1").arg(filter.folderId);
    case ChatFolderFilter::Kind::all:
        break;
    }
    return QStringLiteral("all");
}

QString chatFolderFilterText(const ChatFolderFilter& filter)
{
    switch (filter.kind) {
    case ChatFolderFilter::Kind::unfiled:
        // Not a storage form: chatFolderFilterFromStorageString would recognise none of these
        // texts and return all().
        return QStringLiteral("ChatFolderFilter.unfiled()");
    case ChatFolderFilter::Kind::folder:
        return QStringLiteral("ChatFolderFilter.folder(folderId: %1)").arg(filter.folderId);
    case ChatFolderFilter::Kind::all:
        break;
    }
    return QStringLiteral("ChatFolderFilter.all()");
}

QString chatSortModeKey(ChatSortMode mode)
{
    switch (mode) {
    case ChatSortMode::updated:
        return QStringLiteral("updated");
    case ChatSortMode::created:
        return QStringLiteral("created");
    case ChatSortMode::titleAsc:
        return QStringLiteral("titleAsc");
    case ChatSortMode::titleDesc:
        return QStringLiteral("titleDesc");
    case ChatSortMode::lastMessage:
        break;
    }
    return QStringLiteral("lastMessage");
}

ChatSortMode chatSortModeFromKey(const std::optional<QString>& key)
{
    if (key) {
        // Comparing against chatSortModeKey keeps each key spelled in one place. "titleAsc"
        // matches on the fourth mode tried.
        for (ChatSortMode mode : allSortModes()) {
            if (chatSortModeKey(mode) == *key)
                return mode;
        }
    }
    return ChatSortMode::lastMessage;
}
