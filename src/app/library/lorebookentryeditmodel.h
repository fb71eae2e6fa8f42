#pragma once

#include "app/common/screenmodel.h"
#include "data/database/livequery.h"
#include "domain/entities/lorebookentryentity.h"

#include <QStringList>
#include <qcoro/qcorotask.h>

// The entry editor: creates an entry in a lorebook, or with an entry id fills the form once from
// the stored entry (when the watched entries first hold it; later changes leave the form alone)
// and saves it back with its id, lorebook and creation time. The form's texts are kept as typed;
// keys and numbers are read from them when saving.
class LorebookEntryEditModel : public ScreenModel {
    Q_OBJECT
    Q_PROPERTY(qint64 lorebookId READ lorebookId WRITE setLorebookId NOTIFY idsChanged)
    // The entry edited; 0 to create one.
    Q_PROPERTY(qint64 entryId READ entryId WRITE setEntryId NOTIFY idsChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY idsChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY formChanged)
    Q_PROPERTY(QString keys READ keys WRITE setKeys NOTIFY formChanged)
    Q_PROPERTY(QString secondaryKeys READ secondaryKeys WRITE setSecondaryKeys NOTIFY formChanged)
    Q_PROPERTY(QString content READ content WRITE setContent NOTIFY formChanged)
    Q_PROPERTY(
        QString insertionOrder READ insertionOrder WRITE setInsertionOrder NOTIFY formChanged)
    Q_PROPERTY(QString priority READ priority WRITE setPriority NOTIFY formChanged)
    // "before_char" or "after_char"; a stored entry may carry another text, kept until changed.
    Q_PROPERTY(QString position READ position WRITE setPosition NOTIFY formChanged)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY formChanged)
    Q_PROPERTY(bool caseSensitive READ caseSensitive WRITE setCaseSensitive NOTIFY formChanged)
    Q_PROPERTY(bool selective READ selective WRITE setSelective NOTIFY formChanged)
    Q_PROPERTY(bool constant READ constant WRITE setConstant NOTIFY formChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

public:
    static constexpr qint64 defaultInsertionOrder = 100;
    static constexpr qint64 defaultPriority = 10;

    explicit LorebookEntryEditModel(AppContext* context, QObject* parent = nullptr);

    qint64 lorebookId() const { return m_lorebookId; }
    void setLorebookId(qint64 id);
    qint64 entryId() const { return m_entryId; }
    void setEntryId(qint64 id);
    bool editing() const { return m_entryId > 0; }

    QString name() const { return m_form.name(); }
    void setName(const QString& value);
    QString keys() const { return m_keys; }
    void setKeys(const QString& value);
    QString secondaryKeys() const { return m_secondaryKeys; }
    void setSecondaryKeys(const QString& value);
    QString content() const { return m_form.content(); }
    void setContent(const QString& value);
    QString insertionOrder() const { return m_insertionOrder; }
    void setInsertionOrder(const QString& value);
    QString priority() const { return m_priority; }
    void setPriority(const QString& value);
    QString position() const { return m_form.position(); }
    void setPosition(const QString& value);
    bool enabled() const { return m_form.isEnabled(); }
    void setEnabled(bool value);
    bool caseSensitive() const { return m_form.caseSensitive(); }
    void setCaseSensitive(bool value);
    bool selective() const { return m_form.selective(); }
    void setSelective(bool value);
    bool constant() const { return m_form.constant(); }
    void setConstant(bool value);
    bool saving() const { return m_saving; }

    // "At least one key is required" / "Content is required" when blank, else "".
    Q_INVOKABLE QString validateKeys(const QString& keys) const;
    Q_INVOKABLE QString validateContent(const QString& content) const;
    // Stores the entry when the form is valid; emits finished once stored. A failure is reported
    // and the form stays.
    Q_INVOKABLE void save();

    // A keys field as keys: split at commas, each trimmed, empty ones dropped.
    static QStringList splitKeys(const QString& text);
    // A number field: its trimmed text as an integer, or `fallback` when it is not one.
    static qint64 parseNumber(const QString& text, qint64 fallback);

signals:
    void idsChanged();
    void formChanged();
    void savingChanged();
    // The entry is stored: the editor closes.
    void finished();

private:
    void watchEntry();
    void onEntries();
    void setSaving(bool saving);
    void change(const LorebookEntryEntity& form);
    QCoro::Task<void> store(LorebookEntryEntity entry);

    qint64 m_lorebookId = 0;
    qint64 m_entryId = 0;
    // Everything but the text-typed fields below; new entries start enabled, after the card.
    LorebookEntryEntity m_form;
    QString m_keys;
    QString m_secondaryKeys;
    QString m_insertionOrder;
    QString m_priority;
    bool m_saving = false;
    bool m_filled = false;
    Watch<QList<LorebookEntryEntity>> m_entries;
};
