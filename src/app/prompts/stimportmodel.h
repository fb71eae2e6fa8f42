#pragma once

#include "app/common/screenmodel.h"
#include "data/parsers/stimportresult.h"

#include <QVariantList>
#include <qcoro/qcorotask.h>

#include <optional>

// Importing a SillyTavern preset as a system prompt: the file dialog, the size guard and the
// parse, then the two texts, the warnings and the sampler values for review, then the store
// under the name the user settles on.
class StImportModel : public ScreenModel {
    Q_OBJECT
    Q_PROPERTY(bool picking READ picking NOTIFY busyChanged)
    Q_PROPERTY(bool importing READ importing NOTIFY busyChanged)
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY resultChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY resultChanged)
    // The preset's own name, proposed for the prompt.
    Q_PROPERTY(QString proposedName READ proposedName NOTIFY resultChanged)
    Q_PROPERTY(QString preHistory READ preHistory NOTIFY resultChanged)
    Q_PROPERTY(QString postHistory READ postHistory NOTIFY resultChanged)
    // { message, severity } for each warning of the parse, in order.
    Q_PROPERTY(QVariantList warnings READ warnings NOTIFY resultChanged)
    // { key, label, checked } for each sampler value the preset carries.
    Q_PROPERTY(QVariantList settings READ settings NOTIFY settingsChanged)
    // Nothing of the preset can be stored.
    Q_PROPERTY(bool fatal READ fatal NOTIFY resultChanged)

public:
    explicit StImportModel(AppContext* context, QObject* parent = nullptr);

    bool picking() const { return m_picking; }
    bool importing() const { return m_importing; }
    bool hasResult() const { return m_result.has_value(); }
    const std::optional<StImportResult>& result() const { return m_result; }
    QString fileName() const { return m_fileName; }
    QString proposedName() const { return m_result ? m_result->name : QString(); }
    QString preHistory() const { return m_result ? m_result->preHistory : QString(); }
    QString postHistory() const { return m_result ? m_result->postHistory : QString(); }
    QVariantList warnings() const;
    QVariantList settings() const;
    bool fatal() const { return m_result && m_result->isBlocked(); }

    // Opens the file dialog for one JSON file and reads the chosen one.
    Q_INVOKABLE void pickFile();
    // Reads and parses the preset at `path`; a failure is told and keeps the result shown.
    Q_INVOKABLE void openFile(const QString& path);
    Q_INVOKABLE void setSettingChecked(const QString& key, bool checked);
    // Stores the parsed preset as an imported prompt named `name` (trimmed); imported carries
    // its id.
    Q_INVOKABLE void importPrompt(const QString& name);

signals:
    void busyChanged();
    void resultChanged();
    void settingsChanged();
    void imported(qint64 promptId);

private:
    QCoro::Task<void> pickAndOpen();
    QCoro::Task<void> store(QString name);
    void setPicking(bool picking);

    std::optional<StImportResult> m_result;
    QString m_fileName;
    // Only read back by the check marks: importing stores the prompt alone.
    bool m_applyTemperature = true;
    bool m_applyTopP = true;
    bool m_applyMaxTokens = true;
    bool m_picking = false;
    bool m_importing = false;
};
