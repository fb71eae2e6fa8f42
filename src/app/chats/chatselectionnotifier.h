#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantList>

// Which chats of the chat list are ticked for a bulk action, and whether the list is in
// selection mode at all (it may be with nothing ticked). One for the app, so the selection
// survives opening a chat or the folder and tag managers and coming back to the list.
class ChatSelectionNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool selecting READ selecting NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QVariantList selectedIds READ selectedIdList NOTIFY changed)
    // Counts the changes, so a binding on isSelected() can name what it depends on.
    Q_PROPERTY(int revision READ revision NOTIFY changed)

public:
    explicit ChatSelectionNotifier(QObject* parent = nullptr);

    bool selecting() const { return m_selecting; }
    int count() const { return int(m_selected.size()); }
    int revision() const { return m_revision; }
    const QSet<qint64>& selectedIds() const { return m_selected; }
    QVariantList selectedIdList() const;
    Q_INVOKABLE bool isSelected(qint64 chatId) const { return m_selected.contains(chatId); }

    Q_INVOKABLE void enter(qint64 chatId);
    Q_INVOKABLE void enterEmpty();
    // Outside selection mode nothing; the mode stays on when the last tick goes.
    Q_INVOKABLE void toggle(qint64 chatId);
    // `chatIds` are the chats the list shows now.
    Q_INVOKABLE void selectAll(const QVariantList& chatIds);
    Q_INVOKABLE void invert(const QVariantList& chatIds);
    Q_INVOKABLE void exit();

    // The list now shows only `listedIds`: chats deleted or filtered away drop out of the
    // selection, which stays in selection mode.
    void retainListed(const QList<qint64>& listedIds);

    // "ChatSelectionState(isSelectionMode: …, selectedIds: {…})", for diagnostics.
    QString describe() const;

signals:
    void changed();

private:
    void set(bool selecting, QSet<qint64> selected);

    bool m_selecting = false;
    int m_revision = 0;
    QSet<qint64> m_selected;
};
