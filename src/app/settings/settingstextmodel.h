#pragma once

#include "app/settings/settingsscreenmodel.h"

#include <qcoro/qcorotask.h>

// The text settings of the summary or the ghostwriting screen (a model name and a prompt),
// saved lazily: edits only mark the text dirty, and it is written when the screen asks (the
// fields lost focus, the screen is left). While the text is dirty, stored changes from
// elsewhere do not overwrite it; a failed save keeps it dirty so that the next one tries again.
class SettingsTextModel : public SettingsScreenModel {
    Q_OBJECT
    Q_PROPERTY(Target target READ target WRITE setTarget NOTIFY textChanged)
    Q_PROPERTY(QString model READ model WRITE setModel NOTIFY textChanged)
    Q_PROPERTY(QString prompt READ prompt WRITE setPrompt NOTIFY textChanged)
    Q_PROPERTY(bool dirty READ dirty NOTIFY dirtyChanged)

public:
    enum class Target { Summary, Ghostwriting };
    Q_ENUM(Target)

    explicit SettingsTextModel(AppContext* context, QObject* parent = nullptr);

    Target target() const { return m_target; }
    void setTarget(Target target);
    QString model() const { return m_model; }
    void setModel(const QString& model);
    QString prompt() const { return m_prompt; }
    void setPrompt(const QString& prompt);
    bool dirty() const { return m_dirty; }

    // Writes the text when it is dirty and no save is running.
    Q_INVOKABLE void saveText();
    // Writes the text if needed, then emits readyToLeave; after a failed save the screen stays.
    Q_INVOKABLE void saveAndLeave();
    // Every setting of the screen back to its default, the text emptied.
    Q_INVOKABLE void resetToDefaults();

signals:
    void textChanged();
    void dirtyChanged();
    void readyToLeave();

private:
    void takeStored();
    void setDirty(bool dirty);
    QCoro::Task<void> write(QString model, QString prompt);
    QCoro::Task<void> runSave();
    QCoro::Task<void> runReset();

    Target m_target = Target::Summary;
    QString m_model;
    QString m_prompt;
    bool m_dirty = false;
    bool m_saving = false;
    bool m_leaving = false;
};
