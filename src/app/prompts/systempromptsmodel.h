#pragma once

#include "app/common/livelistmodel.h"
#include "app/common/screenmodel.h"
#include "domain/entities/systempromptentity.h"

#include <qcoro/qcorotask.h>

class QAbstractItemModel;

// The system prompt list: every prompt, default first (roles promptId, name, type, isDefault,
// preview, deletable, editRoute), and the list's actions. The two built-in prompts are made
// before the first list arrives, once per run.
class SystemPromptsModel : public ScreenModel {
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel* prompts READ prompts CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY emptyChanged)

public:
    explicit SystemPromptsModel(AppContext* context, QObject* parent = nullptr);

    QAbstractItemModel* prompts();
    const QList<SystemPromptEntity>& rows() const { return m_list->rows(); }
    bool empty() const { return m_list->empty(); }

    void reload() override;

    Q_INVOKABLE void setDefault(qint64 id);
    // Deletes it (the caller has asked first); chats that used it go on without a prompt.
    Q_INVOKABLE void remove(qint64 id);

    // Only prompts the user wrote or imported can be deleted; the built-in ones come back anyway.
    static bool isDeletable(SystemPromptType type);
    // The route that edits a prompt of this type.
    static QString editRouteFor(SystemPromptType type);
    // The start of the pre-history shown on a card: enough for its two lines.
    static QString previewOf(const QString& preHistory);

signals:
    void emptyChanged();

private:
    QCoro::Task<void> start();
    QCoro::Task<void> run(QCoro::Task<void> task, QString success, QString failure);

    LiveListModel<SystemPromptEntity>* m_list;
};
