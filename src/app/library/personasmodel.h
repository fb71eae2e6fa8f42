#pragma once

#include "app/common/livelistmodel.h"
#include "app/common/screenmodel.h"
#include "domain/entities/personaentity.h"

#include <qcoro/qcorotask.h>

class QAbstractItemModel;

// The persona list: every persona as the store delivers it (roles personaId, name, subtitle,
// isDefault), loading and failing with the watched list, and the list's actions.
class PersonasModel : public ScreenModel {
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel* personas READ personas CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY emptyChanged)

public:
    explicit PersonasModel(AppContext* context, QObject* parent = nullptr);

    QAbstractItemModel* personas();
    bool empty() const { return m_list->empty(); }

    void reload() override;

    // Makes it the one default persona.
    Q_INVOKABLE void setDefault(qint64 id);
    // Deletes it (the caller has asked first); its chats keep going without a persona.
    Q_INVOKABLE void remove(qint64 id);

    // A tile's subtitle: the description, cut to 60 UTF-16 code units and "..." when longer.
    static QString subtitleFor(const QString& description);

signals:
    void emptyChanged();

private:
    QCoro::Task<void> run(QCoro::Task<void> task, QString failure);

    LiveListModel<PersonaEntity>* m_list;
};
