#pragma once

#include "app/common/screenmodel.h"

#include <qcoro/qcorotask.h>

// The persona editor: creates a persona, or with an id loads it and saves it back with its
// default mark, avatar and creation time as stored at the moment of saving.
class PersonaEditModel : public ScreenModel {
    Q_OBJECT
    // The persona edited; 0 to create one.
    Q_PROPERTY(qint64 personaId READ personaId WRITE setPersonaId NOTIFY personaChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY personaChanged)
    Q_PROPERTY(QString name READ name NOTIFY personaChanged)
    Q_PROPERTY(QString description READ description NOTIFY personaChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

public:
    explicit PersonaEditModel(AppContext* context, QObject* parent = nullptr);

    qint64 personaId() const { return m_personaId; }
    // Loads that persona (the screen is loading until it is in); 0 shows an empty form.
    void setPersonaId(qint64 id);
    bool editing() const { return m_personaId > 0; }
    QString name() const { return m_name; }
    QString description() const { return m_description; }
    bool saving() const { return m_saving; }

    // "Name cannot be empty" for a name of blanks, else "".
    Q_INVOKABLE static QString validateName(const QString& name);
    // Stores the trimmed texts; on success says so and emits finished. A second save while one
    // runs is ignored.
    Q_INVOKABLE void save(const QString& name, const QString& description);

signals:
    void personaChanged();
    void savingChanged();
    // The editor is done (saved, or the persona could not be loaded): it closes.
    void finished();

private:
    QCoro::Task<void> load(qint64 id);
    QCoro::Task<void> store(QString name, QString description);
    void setSaving(bool saving);

    qint64 m_personaId = 0;
    QString m_name;
    QString m_description;
    bool m_saving = false;
};
