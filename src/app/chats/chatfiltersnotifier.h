#pragma once

#include "domain/entities/chatfolder.h"
#include "domain/entities/chatlistfilter.h"
#include "domain/entities/chattag.h"

#include <QJsonValue>
#include <QObject>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

class ChatFoldersRepository;
class ChatTagsRepository;
class SettingsDao;

// The chat list's filter (folder, required tags, sort mode, grouping), kept in four settings
// and alive for the whole app. It loads once; every change shows at once and is written behind
// it: a failed write is logged, and the filter in memory keeps the new value. Folders and tags
// that are gone drop out of it, at load and whenever the caller reports the current lists.
class ChatFiltersNotifier : public QObject {
    Q_OBJECT

public:
    ChatFiltersNotifier(SettingsDao& settings, ChatFoldersRepository& folders,
        ChatTagsRepository& tags, QObject* parent = nullptr);

    bool hasValue() const { return m_filter.has_value(); }
    // Only meaningful once hasValue() is true.
    const ChatListFilter& filter() const { return *m_filter; }
    bool loading() const { return m_loading; }
    std::exception_ptr error() const { return m_error; }

    // Reads the filter again (the first read starts when control returns to the event loop).
    void reload();

    void setFolderFilter(const ChatFolderFilter& filter);
    void setTagFilters(const QList<qint64>& tagIds);
    void toggleTagFilter(qint64 tagId);
    void clearTagFilters();
    void setSortMode(ChatSortMode mode);
    void toggleGroupByFolder();
    void reconcileFolders(const QList<ChatFolder>& folders);
    void reconcileTags(const QList<ChatTag>& tags);

    // The stored form of the required tags: a JSON array of ids, "[3,7]".
    static QString tagIdsText(const QList<qint64>& ids);
    // The integers of a stored JSON array, in order; anything else in it is skipped.
    static QList<qint64> tagIdsFromText(const std::optional<QString>& text);

signals:
    // The filter has a new value (or its first one).
    void changed();
    // Loading started, ended or failed.
    void stateChanged();

private:
    QCoro::Task<void> load();
    void set(ChatListFilter filter);
    void persist(const char* key, QJsonValue value);
    QCoro::Task<void> write(QString key, QJsonValue value);

    SettingsDao& m_settings;
    ChatFoldersRepository& m_folders;
    ChatTagsRepository& m_tags;
    std::optional<ChatListFilter> m_filter;
    bool m_loading = true;
    std::exception_ptr m_error;
    int m_generation = 0;
};
