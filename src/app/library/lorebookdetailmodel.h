#pragma once

#include "app/common/livelistmodel.h"
#include "app/common/screenmodel.h"
#include "domain/entities/lorebookentity.h"
#include "domain/entities/lorebookentryentity.h"

#include <qcoro/qcorotask.h>

#include <optional>

class QAbstractItemModel;

// One lorebook and its entries. The lorebook is taken from the watched list of all lorebooks
// (unknown while that loads, or once it is gone); the screen's status follows the watched
// entries. Entry rows: entryId, title, isEnabled, keys (at most six) and content.
class LorebookDetailModel : public ScreenModel {
    Q_OBJECT
    Q_PROPERTY(qint64 lorebookId READ lorebookId WRITE setLorebookId NOTIFY lorebookIdChanged)
    Q_PROPERTY(bool known READ known NOTIFY lorebookChanged)
    Q_PROPERTY(QString name READ name NOTIFY lorebookChanged)
    Q_PROPERTY(bool isGlobal READ isGlobal NOTIFY lorebookChanged)
    Q_PROPERTY(qint64 scanDepth READ scanDepth NOTIFY lorebookChanged)
    Q_PROPERTY(qint64 tokenBudget READ tokenBudget NOTIFY lorebookChanged)
    Q_PROPERTY(QString entryCountText READ entryCountText NOTIFY entryCountChanged)
    Q_PROPERTY(QAbstractItemModel* entries READ entries CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY emptyChanged)

public:
    static constexpr qsizetype shownKeys = 6;

    explicit LorebookDetailModel(AppContext* context, QObject* parent = nullptr);

    qint64 lorebookId() const { return m_lorebookId; }
    void setLorebookId(qint64 id);
    bool known() const { return m_lorebook.has_value(); }
    QString name() const { return m_lorebook ? m_lorebook->name() : QString(); }
    bool isGlobal() const { return m_lorebook && m_lorebook->isGlobal(); }
    qint64 scanDepth() const { return m_lorebook ? m_lorebook->scanDepth() : 0; }
    qint64 tokenBudget() const { return m_lorebook ? m_lorebook->tokenBudget() : 0; }
    QString entryCountText() const;
    QAbstractItemModel* entries();
    bool empty() const { return m_entries->empty(); }

    void reload() override;

    // Deletes it (the caller has asked first).
    Q_INVOKABLE void deleteEntry(qint64 id);

    // An entry's title: its name, else its first key, else "Untitled".
    static QString titleFor(const QString& name, const QStringList& keys);

signals:
    void lorebookIdChanged();
    void lorebookChanged();
    void entryCountChanged();
    void emptyChanged();

private:
    void onLorebooks();
    QCoro::Task<void> runDelete(qint64 id);

    qint64 m_lorebookId = 0;
    std::optional<LorebookEntity> m_lorebook;
    Watch<QList<LorebookEntity>> m_lorebooks;
    LiveListModel<LorebookEntryEntity>* m_entries;
};
