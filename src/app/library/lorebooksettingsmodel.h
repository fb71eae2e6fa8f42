#pragma once

#include "app/common/screenmodel.h"
#include "domain/entities/lorebookentity.h"

#include <qcoro/qcorotask.h>

// The lorebook settings form, for a new lorebook or one that exists: name, description, global,
// scan depth, token budget, time to live and recursive scanning. The sliders' values are kept
// as the sliders give them and stored rounded to whole numbers.
class LorebookSettingsModel : public ScreenModel {
    Q_OBJECT
    // The lorebook edited; 0 for a new one. Set through begin().
    Q_PROPERTY(qint64 lorebookId READ lorebookId NOTIFY formChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY formChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY formChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY formChanged)
    Q_PROPERTY(bool isGlobal READ isGlobal WRITE setIsGlobal NOTIFY formChanged)
    Q_PROPERTY(double scanDepth READ scanDepth WRITE setScanDepth NOTIFY formChanged)
    Q_PROPERTY(double tokenBudget READ tokenBudget WRITE setTokenBudget NOTIFY formChanged)
    Q_PROPERTY(double ttl READ ttl WRITE setTtl NOTIFY formChanged)
    Q_PROPERTY(
        bool recursiveScanning READ recursiveScanning WRITE setRecursiveScanning NOTIFY formChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

public:
    static constexpr double defaultScanDepth = 2;
    static constexpr double defaultTokenBudget = 2500;
    static constexpr double defaultTtl = 4;

    explicit LorebookSettingsModel(AppContext* context, QObject* parent = nullptr);

    qint64 lorebookId() const { return m_lorebook.id(); }
    bool editing() const { return m_lorebook.id() > 0; }
    QString name() const { return m_name; }
    void setName(const QString& name);
    QString description() const { return m_description; }
    void setDescription(const QString& description);
    bool isGlobal() const { return m_isGlobal; }
    void setIsGlobal(bool isGlobal);
    double scanDepth() const { return m_scanDepth; }
    void setScanDepth(double value);
    double tokenBudget() const { return m_tokenBudget; }
    void setTokenBudget(double value);
    double ttl() const { return m_ttl; }
    void setTtl(double value);
    bool recursiveScanning() const { return m_recursiveScanning; }
    void setRecursiveScanning(bool value);
    bool saving() const { return m_saving; }

    // Starts the form afresh: empty with the defaults for 0, otherwise from the stored lorebook
    // (loading until it is in).
    Q_INVOKABLE void begin(qint64 lorebookId);
    // "Name is required" for a name of blanks, else "".
    Q_INVOKABLE QString validateName(const QString& name) const;
    // Stores the form; emits finished once stored. A failure is reported and the form stays.
    Q_INVOKABLE void save();

signals:
    void formChanged();
    void savingChanged();
    // The form is done (stored, or its lorebook could not be loaded): the sheet closes.
    void finished();

private:
    void fill(const LorebookEntity& lorebook);
    QCoro::Task<void> load(qint64 id, quint64 round);
    QCoro::Task<void> store();
    void setSaving(bool saving);

    // The lorebook as loaded (id 0 for a new one): what the form does not show is kept from it.
    LorebookEntity m_lorebook;
    QString m_name;
    QString m_description;
    bool m_isGlobal = false;
    double m_scanDepth = defaultScanDepth;
    double m_tokenBudget = defaultTokenBudget;
    double m_ttl = defaultTtl;
    bool m_recursiveScanning = false;
    bool m_saving = false;
    // Counts begin() calls, so a load that arrives after the form was started again is dropped.
    quint64 m_round = 0;
};
