#pragma once

#include "app/common/screenmodel.h"

#include <QStringList>
#include <QVariantList>
#include <qcoro/qcorotask.h>

// The API connection screen: the form (base URL, key, model and the provider chip that follows
// the URL), filled once from what is stored and never overwritten by later changes; the
// connection test, the model list fetch and the saved configurations. The key is written only
// to the secret store; when that fails the form keeps what was typed and says why.
class ApiSettingsModel : public ScreenModel {
    Q_OBJECT
    Q_PROPERTY(bool populated READ populated NOTIFY populatedChanged)
    Q_PROPERTY(QString baseUrl READ baseUrl WRITE setBaseUrl NOTIFY formChanged)
    Q_PROPERTY(QString apiKey READ apiKey WRITE setApiKey NOTIFY formChanged)
    Q_PROPERTY(QString model READ model WRITE setModel NOTIFY formChanged)
    Q_PROPERTY(QString selectedPresetId READ selectedPresetId NOTIFY formChanged)
    // {id, name, baseUrl} of every provider preset, in chip order.
    Q_PROPERTY(QVariantList providerPresets READ providerPresets CONSTANT)
    // {id, name, baseUrl, model, line} of every saved configuration.
    Q_PROPERTY(
        QVariantList savedConfigurations READ savedConfigurations NOTIFY savedConfigurationsChanged)
    Q_PROPERTY(bool testing READ testing NOTIFY busyChanged)
    Q_PROPERTY(bool fetching READ fetching NOTIFY busyChanged)
    // "", "success", "failure" or "noApiKey": the outcome of the last connection test.
    Q_PROPERTY(QString connectionStatus READ connectionStatus NOTIFY connectionChanged)
    Q_PROPERTY(QString connectionMessage READ connectionMessage NOTIFY connectionChanged)
    Q_PROPERTY(QStringList fetchedModels READ fetchedModels NOTIFY fetchedModelsChanged)

public:
    explicit ApiSettingsModel(AppContext* context, QObject* parent = nullptr);

    bool populated() const { return m_populated; }
    QString baseUrl() const { return m_baseUrl; }
    // Re-matches the provider chip.
    void setBaseUrl(const QString& value);
    QString apiKey() const { return m_apiKey; }
    void setApiKey(const QString& value);
    QString model() const { return m_model; }
    void setModel(const QString& value);
    QString selectedPresetId() const { return m_selectedPresetId; }
    QVariantList providerPresets() const;
    QVariantList savedConfigurations() const;
    bool testing() const { return m_testing; }
    bool fetching() const { return m_fetching; }
    QString connectionStatus() const { return m_connectionStatus; }
    QString connectionMessage() const { return m_connectionMessage; }
    QStringList fetchedModels() const { return m_fetchedModels; }

    void reload() override;

    // Selects a provider chip; one with a base URL puts it into the field.
    Q_INVOKABLE void choosePreset(const QString& id);
    // Stores the form; with `showNotice` says "Settings saved" when it is done.
    Q_INVOKABLE void save(bool showNotice);
    // Stores the form, then emits readyToLeave; a failed save keeps the screen open.
    Q_INVOKABLE void saveAndLeave();
    Q_INVOKABLE void testConnection();
    Q_INVOKABLE void fetchModels();
    // Saves the form as a named configuration; false (and nothing done) for a blank name.
    Q_INVOKABLE bool saveConfiguration(const QString& name);
    // Puts a saved configuration into the form (nothing is stored until the form is saved).
    Q_INVOKABLE void applyConfiguration(const QString& id);
    Q_INVOKABLE void deleteConfiguration(const QString& id);

    // The provider preset whose base URL equals `baseUrl` (ignoring case, spaces at the ends and
    // trailing slashes); "custom" when none does.
    static QString matchPresetId(const QString& baseUrl);
    // The second line of a saved configuration's card.
    static QString configurationLine(const QString& baseUrl, const QString& model);

signals:
    void populatedChanged();
    void formChanged();
    void savedConfigurationsChanged();
    void busyChanged();
    void connectionChanged();
    void fetchedModelsChanged();
    // The fetch returned models: the picker opens.
    void modelsFetched();
    // The form is stored: the screen may close.
    void readyToLeave();

private:
    void follow();
    void setConnection(QString status, QString message);
    // Stores the trimmed form: configuration, then key. False after reporting a failure.
    QCoro::Task<bool> store();
    QCoro::Task<bool> storeKey(QString key);
    QCoro::Task<void> runSave(bool showNotice, bool leave);
    QCoro::Task<void> runTest();
    QCoro::Task<void> runFetch();
    QCoro::Task<void> runSaveConfiguration(QString name);
    QCoro::Task<void> runApply(QString id);
    QCoro::Task<void> runDelete(QString id);

    bool m_populated = false;
    QString m_baseUrl;
    QString m_apiKey;
    QString m_model;
    QString m_selectedPresetId;
    bool m_testing = false;
    bool m_fetching = false;
    QString m_connectionStatus;
    QString m_connectionMessage;
    QStringList m_fetchedModels;
};
