#pragma once

#include "app/common/screenmodel.h"
#include "domain/entities/systemprompttype.h"

#include <QVariantMap>
#include <qcoro/qcorotask.h>

// The configuration screen of one built-in prompt (Harbor-Lamp or Paprika): its options as a
// map the option body edits, saved together with the texts built from them, or exported as a
// custom prompt to be edited freely. Nothing is stored before Save.
class PrebakedPromptConfigModel : public ScreenModel {
    Q_OBJECT
    // "harborLamp" or "paprika"; set before the prompt id.
    Q_PROPERTY(QString preset READ preset WRITE setPreset NOTIFY presetChanged)
    // The prompt configured; 0 to create one.
    Q_PROPERTY(qint64 promptId READ promptId WRITE setPromptId NOTIFY promptChanged)
    Q_PROPERTY(QString name READ name NOTIFY promptChanged)
    // The configuration being edited, with the keys of its stored form.
    Q_PROPERTY(QVariantMap config READ config WRITE setConfig NOTIFY configChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY busyChanged)
    Q_PROPERTY(bool exporting READ exporting NOTIFY busyChanged)

public:
    explicit PrebakedPromptConfigModel(AppContext* context, QObject* parent = nullptr);

    QString preset() const { return systemPromptTypeName(m_type); }
    void setPreset(const QString& preset);
    qint64 promptId() const { return m_promptId; }
    // Loads that prompt's configuration (the screen is loading until it is in).
    void setPromptId(qint64 id);
    QString name() const { return m_name; }
    QVariantMap config() const { return m_config; }
    void setConfig(const QVariantMap& config);
    bool saving() const { return m_saving; }
    bool exporting() const { return m_exporting; }

    // Stores the configuration and its texts; on success says so and emits finished.
    Q_INVOKABLE void save();
    // Stores the texts of the configuration as a new custom prompt; exported carries its id.
    Q_INVOKABLE void exportAsCustom();

signals:
    void presetChanged();
    void promptChanged();
    void configChanged();
    void busyChanged();
    // The screen is done (saved, or the prompt could not be loaded): it closes.
    void finished();
    void exported(qint64 promptId);

private:
    QCoro::Task<void> load(qint64 id);
    QCoro::Task<void> store();
    QCoro::Task<void> storeCopy();
    // The default configuration and name of the preset.
    void resetToDefaults();

    SystemPromptType m_type = SystemPromptType::harborLamp;
    qint64 m_promptId = 0;
    QString m_name;
    QVariantMap m_config;
    bool m_saving = false;
    bool m_exporting = false;
};
