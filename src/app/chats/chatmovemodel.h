#pragma once

#include "app/common/screenmodel.h"
#include "data/database/livequery.h"
#include "domain/entities/chatfolder.h"

#include <QVariantList>

// The move dialog of a selection: the folders to choose from (0 is "Unfiled"), the chosen one,
// and the move itself.
class ChatMoveModel : public ScreenModel {
    Q_OBJECT
    Q_PROPERTY(int chatCount READ chatCount NOTIFY openedChanged)
    Q_PROPERTY(bool foldersLoaded READ foldersLoaded NOTIFY foldersChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY foldersChanged)
    // Every folder { folderId, name }.
    Q_PROPERTY(QVariantList folders READ folders NOTIFY foldersChanged)
    Q_PROPERTY(qint64 target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString moveError READ moveError NOTIFY busyChanged)

public:
    explicit ChatMoveModel(AppContext* context, QObject* parent = nullptr);

    int chatCount() const { return int(m_chatIds.size()); }
    bool foldersLoaded() const { return m_folders && m_folders->hasValue(); }
    QString loadError() const;
    QVariantList folders() const;
    qint64 target() const { return m_target; }
    void setTarget(qint64 folderId);
    bool busy() const { return m_busy; }
    QString moveError() const { return m_moveError; }

    // Starts over for the chats, with `folderId` (0: unfiled) chosen.
    Q_INVOKABLE void openFor(const QVariantList& chatIds, qint64 folderId);
    Q_INVOKABLE void move();
    Q_INVOKABLE void close();

signals:
    void openedChanged();
    void foldersChanged();
    void targetChanged();
    void busyChanged();
    // The chats were moved; `count` is how many the store moved.
    void finished(int count);

private:
    QCoro::Task<void> store();
    void setBusy(bool busy, const QString& error = {});

    QList<qint64> m_chatIds;
    qint64 m_target = 0;
    bool m_busy = false;
    QString m_moveError;
    Watch<QList<ChatFolder>> m_folders;
};
