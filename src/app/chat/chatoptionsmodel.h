#pragma once

#include "app/chat/pickerrow.h"
#include "app/common/screenmodel.h"
#include "domain/entities/chatentity.h"

#include <QObject>
#include <qcoro/qcorotask.h>

#include <functional>

class AppContext;

// The chat options of one chat: the lists its pickers show and the changes they make. Each
// list is loaded on request (when its sheet opens) into its model.
class ChatOptionsModel : public ScreenModel {
    Q_OBJECT
    Q_PROPERTY(qint64 chatId READ chatId WRITE setChatId NOTIFY chatIdChanged)
    // The first row is the default persona (id 0).
    Q_PROPERTY(LiveListModelBase* personas READ personas CONSTANT)
    // The first row is "none" (id 0); each row has its kind's label and icon.
    Q_PROPERTY(LiveListModelBase* systemPrompts READ systemPrompts CONSTANT)
    // `selected` is linked to the chat.
    Q_PROPERTY(LiveListModelBase* lorebooks READ lorebooks CONSTANT)
    // Rows keyed by entry id, with their book, whether constant and the turns left.
    Q_PROPERTY(LiveListModelBase* activeEntries READ activeEntries CONSTANT)

public:
    explicit ChatOptionsModel(AppContext* context, QObject* parent = nullptr);

    qint64 chatId() const { return m_chatId; }
    void setChatId(qint64 chatId);

    PickerListModel* personas() const { return m_personas; }
    PickerListModel* systemPrompts() const { return m_systemPrompts; }
    PickerListModel* lorebooks() const { return m_lorebooks; }
    PickerListModel* activeEntries() const { return m_activeEntries; }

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
    void chatDeleted();

private:
    using RowsLoader = QCoro::Task<QList<PickerRow>> (*)(AppContext&, qint64 chatId);
    // Loads one list's rows into `list`; a failure becomes a notice.
    QCoro::Task<void> loadList(RowsLoader load, PickerListModel* list, QString failurePrefix);
    QCoro::Task<void> reloadLorebooks();
    // Stores the chat as `change` makes it from its stored form.
    QCoro::Task<void> runUpdateChat(
        std::function<ChatEntity(const ChatEntity&)> change, QString failurePrefix);
    QCoro::Task<void> runSetLorebookLinked(qint64 lorebookId, bool linked);
    QCoro::Task<void> runDeleteChat();
    QCoro::Task<void> runExportChat();

    qint64 m_chatId = 0;
    PickerListModel* m_personas;
    PickerListModel* m_systemPrompts;
    PickerListModel* m_lorebooks;
    PickerListModel* m_activeEntries;
};
