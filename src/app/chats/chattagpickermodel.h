#pragma once

#include "app/common/screenmodel.h"
#include "data/database/livequery.h"
#include "domain/entities/chattag.h"

#include <QHash>
#include <QMap>
#include <QVariantList>

#include <utility>

// The tag picker of one chat or of a selection of chats. The chats' stored tags are taken once,
// when they first arrive, as the starting ticks; later changes of the stored tags do not reset
// what the user is ticking. Saving writes only the difference.
class ChatTagPickerModel : public ScreenModel {
    Q_OBJECT
    Q_PROPERTY(bool bulk READ bulk NOTIFY openedChanged)
    Q_PROPERTY(QString title READ title NOTIFY openedChanged)
    Q_PROPERTY(Phase phase READ phase NOTIFY contentChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY contentChanged)
    // Every tag { tagId, name, color, state } once the starting ticks are known.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY contentChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(QString saveError READ saveError NOTIFY savingChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY savingChanged)

public:
    // What a row shows: unticked (no chat has the tag), ticked (every chat has it) or mixed.
    enum TagState { NoneChecked, AllChecked, Mixed };
    Q_ENUM(TagState)
    enum Phase { LoadingTags, TagsFailed, LoadingCurrent, CurrentFailed, Ready };
    Q_ENUM(Phase)

    using States = QHash<qint64, TagState>;

    explicit ChatTagPickerModel(AppContext* context, QObject* parent = nullptr);

    bool bulk() const { return m_bulk; }
    QString title() const;
    Phase phase() const;
    QString loadError() const;
    QVariantList rows() const;
    bool saving() const { return m_saving; }
    QString saveError() const { return m_saveError; }
    bool canSave() const { return m_hydrated && !m_saving; }

    // Starts over for the given chats: one chat, or a selection (`bulk`).
    Q_INVOKABLE void openFor(const QVariantList& chatIds, bool bulk);
    Q_INVOKABLE void toggle(qint64 tagId);
    // A tag made with "New tag": ticked for one chat; for a selection it stays unticked, so
    // nothing changes for it until the user ticks it.
    Q_INVOKABLE void addCreatedTag(qint64 tagId);
    Q_INVOKABLE void retry();
    Q_INVOKABLE void save();
    // Stops watching; the dialog is gone.
    Q_INVOKABLE void close();

    // A tap on a selection's row: ticked → unticked → ticked, except that a tag that started
    // mixed goes unticked → mixed, so it can be returned to untouched.
    static TagState nextBulkState(TagState current, TagState initial);
    // The starting states of a selection of `chatCount` chats from the tags each carries.
    static States initialStates(const QMap<qint64, QList<ChatTag>>& tagsByChat, int chatCount);
    // Tags to add to every chat and to remove from every chat: the rows whose state changed to
    // ticked or unticked (mixed leaves a tag as it is), ids ascending.
    static std::pair<QList<qint64>, QList<qint64>> diff(
        const States& initial, const States& current);

signals:
    void openedChanged();
    void contentChanged();
    void savingChanged();
    // The dialog closes; `saved` when something was written.
    void finished(bool saved);

private:
    void watchCurrent();
    void hydrate();
    QCoro::Task<void> store(QList<qint64> added, QList<qint64> removed);
    void setSaving(bool saving, const QString& error = {});

    QList<qint64> m_chatIds;
    bool m_bulk = false;
    bool m_hydrated = false;
    bool m_saving = false;
    QString m_saveError;
    States m_initial;
    States m_current;
    Watch<QList<ChatTag>> m_allTags;
    Watch<QMap<qint64, QList<ChatTag>>> m_chatTags;
};
