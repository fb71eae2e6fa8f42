#pragma once

#include "app/common/screenmodel.h"

#include <QVariantList>
#include <qcoro/qcorotask.h>

// The bulk actions of the chat list's selection mode: deleting the ticked chats, and what is
// said (and that selection mode ends) after a move or a change of tags.
class ChatSelectionActions : public ScreenModel {
    Q_OBJECT
    // A bulk delete is being written.
    Q_PROPERTY(bool deleting READ deleting NOTIFY deletingChanged)

public:
    explicit ChatSelectionActions(AppContext* context, QObject* parent = nullptr);

    bool deleting() const { return m_deleting; }

    // "Delete 1 chat?", "Delete 3 chats?"
    Q_INVOKABLE static QString deleteTitle(int count);
    // "{verb} 1 chat", "{verb} 3 chats"
    static QString countText(const QString& verb, int count);

    // Deletes the chats in one transaction; selection mode ends when it worked.
    Q_INVOKABLE void deleteChats(const QVariantList& chatIds);
    Q_INVOKABLE void reportMoved(int count);
    Q_INVOKABLE void reportTagged();

signals:
    void deletingChanged();

private:
    QCoro::Task<void> remove(QList<qint64> chatIds);
    void setDeleting(bool deleting);
    void finishSelection(const QString& notice);

    bool m_deleting = false;
};
