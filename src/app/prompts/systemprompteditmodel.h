#pragma once

#include "app/common/screenmodel.h"

#include <QVariantList>
#include <qcoro/qcorotask.h>

// The editor of a prompt the user wrote or imported: its name and two texts, with warnings
// about size and unknown macros redrawn as the texts change. A built-in prompt opened here is
// handed on to its configuration screen (redirected).
class SystemPromptEditModel : public ScreenModel {
    Q_OBJECT
    // The prompt edited; 0 to create one.
    Q_PROPERTY(qint64 promptId READ promptId WRITE setPromptId NOTIFY promptChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY promptChanged)
    // The loaded values, for the fields to start from.
    Q_PROPERTY(QString name READ name NOTIFY promptChanged)
    Q_PROPERTY(QString sourceFile READ sourceFile NOTIFY promptChanged)
    Q_PROPERTY(bool imported READ imported NOTIFY promptChanged)
    // The texts as typed; the warnings follow them.
    Q_PROPERTY(QString preHistory READ preHistory WRITE setPreHistory NOTIFY textsChanged)
    Q_PROPERTY(QString postHistory READ postHistory WRITE setPostHistory NOTIFY textsChanged)
    // { kind: "veryLarge" | "large" | "macros", text } for each banner, in order.
    Q_PROPERTY(QVariantList warnings READ warnings NOTIFY warningsChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

public:
    explicit SystemPromptEditModel(AppContext* context, QObject* parent = nullptr);

    qint64 promptId() const { return m_promptId; }
    // Loads that prompt (the screen is loading until it is in); 0 shows an empty form.
    void setPromptId(qint64 id);
    bool editing() const { return m_promptId > 0; }
    QString name() const { return m_name; }
    QString sourceFile() const { return m_sourceFile; }
    bool imported() const { return m_imported; }
    QString preHistory() const { return m_preHistory; }
    void setPreHistory(const QString& text);
    QString postHistory() const { return m_postHistory; }
    void setPostHistory(const QString& text);
    QVariantList warnings() const { return m_warnings; }
    bool saving() const { return m_saving; }

    // "Name is required" for a name of blanks, else "".
    Q_INVOKABLE static QString validateName(const QString& name);
    // Stores the trimmed name and texts; on success says so and emits finished. A second save
    // while one runs is ignored.
    Q_INVOKABLE void save(const QString& name);

signals:
    void promptChanged();
    void textsChanged();
    void warningsChanged();
    void savingChanged();
    // The editor is done (saved, or the prompt could not be loaded): it closes.
    void finished();
    // The prompt is a built-in one: its configuration screen takes this route's place.
    void redirected(const QString& routeName, qint64 id);

private:
    QCoro::Task<void> load(qint64 id);
    QCoro::Task<void> store(QString name, QString preHistory, QString postHistory);
    void updateWarnings();
    void setSaving(bool saving);

    qint64 m_promptId = 0;
    QString m_name;
    QString m_sourceFile;
    bool m_imported = false;
    QString m_preHistory;
    QString m_postHistory;
    QVariantList m_warnings;
    bool m_saving = false;
};
