#pragma once

#include "app/common/screenmodel.h"
#include "domain/entities/chatentity.h"

#include <QObject>
#include <QVariantList>
#include <qcoro/qcorotask.h>

#include <functional>

class AppContext;

// The chat options of one chat: the lists its pickers show and the changes they make. Each
// list is loaded on request (when its sheet opens) and reported through its property.
class ChatOptionsModel : public ScreenModel {
    Q_OBJECT
    Q_PROPERTY(qint64 chatId READ chatId WRITE setChatId NOTIFY chatIdChanged)
    // {id, name, description, isDefault, selected}; the first row is the default choice (id 0).
    Q_PROPERTY(QVariantList personas READ personas NOTIFY personasChanged)
    // {id, name, type, typeLabel, icon, isDefault, selected}; the first row is "none" (id 0).
    Q_PROPERTY(QVariantList systemPrompts READ systemPrompts NOTIFY systemPromptsChanged)
    // {id, name, description, linked}
    Q_PROPERTY(QVariantList lorebooks READ lorebooks NOTIFY lorebooksChanged)
    // {entryId, isConstant, lorebookId, lorebookName, name, remainingTtl}
    Q_PROPERTY(QVariantList activeEntries READ activeEntries NOTIFY activeEntriesChanged)

public:
    explicit ChatOptionsModel(AppContext* context, QObject* parent = nullptr);

    qint64 chatId() const { return m_chatId; }
    void setChatId(qint64 chatId);

    QVariantList personas() const { return m_personas; }
    QVariantList systemPrompts() const { return m_systemPrompts; }
    QVariantList lorebooks() const { return m_lorebooks; }
    QVariantList activeEntries() const { return m_activeEntries; }

    Q_INVOKABLE void loadPersonas();
    Q_INVOKABLE void loadSystemPrompts();
    Q_INVOKABLE void loadLorebooks();
    Q_INVOKABLE void loadActiveEntries();

    // 0 chooses the default persona / no prompt of the chat's own.
    Q_INVOKABLE void choosePersona(qint64 personaId);
    Q_INVOKABLE void chooseSystemPrompt(qint64 promptId);
    Q_INVOKABLE void setLorebookLinked(qint64 lorebookId, bool linked);
    // Answers through chatDeleted or notice.
    Q_INVOKABLE void deleteChat();
    // Asks where to save; answers through notice (nothing when the dialog was cancelled).
    Q_INVOKABLE void exportChat();

    // The name an active entry is listed under.
    static QString entryDisplayName(const QString& name, const QStringList& keys);

signals:
    void chatIdChanged();
    void personasChanged();
    void systemPromptsChanged();
    void lorebooksChanged();
    void activeEntriesChanged();
    void chatDeleted();

private:
    using RowsLoader = QCoro::Task<QVariantList> (*)(AppContext&, qint64 chatId);
    // Loads one list's rows into `list` and announces it; a failure becomes a notice.
    QCoro::Task<void> loadList(RowsLoader load, QVariantList ChatOptionsModel::*list,
        void (ChatOptionsModel::*changed)(), QString failurePrefix);
    QCoro::Task<void> reloadLorebooks();
    // Stores the chat as `change` makes it from its stored form.
    QCoro::Task<void> runUpdateChat(
        std::function<ChatEntity(const ChatEntity&)> change, QString failurePrefix);
    QCoro::Task<void> runSetLorebookLinked(qint64 lorebookId, bool linked);
    QCoro::Task<void> runDeleteChat();
    QCoro::Task<void> runExportChat();

    qint64 m_chatId = 0;
    QVariantList m_personas;
    QVariantList m_systemPrompts;
    QVariantList m_lorebooks;
    QVariantList m_activeEntries;
};
