#pragma once

#include "app/common/screenmodel.h"

#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <qcoro/qcorotask.h>

#include <optional>

class HarborLampConfig;
class PaprikaConfig;

// The first-run guide: seven pages that collect the provider, endpoint, key and model, the
// user's persona and the system prompt with its configuration. Nothing is stored while the
// user pages back and forth, except what the key page's connection test and model fetch need
// to reach the endpoint; "Start Chatting" stores everything at once.
//
// Completing remembers the steps that are not safe to repeat (the persona, the starter
// characters), so pressing "Start Chatting" again after a failure finishes the rest without
// creating them twice.
class OnboardingModel : public ScreenModel {
    Q_OBJECT
    Q_PROPERTY(int currentPage READ currentPage WRITE setCurrentPage NOTIFY currentPageChanged)
    Q_PROPERTY(int pageCount READ pageCount CONSTANT)
    Q_PROPERTY(bool canGoNext READ canGoNext NOTIFY formChanged)
    // {id, name, description, icon, baseUrl, keyPage} of every provider, in catalogue order.
    Q_PROPERTY(QVariantList providers READ providers CONSTANT)
    Q_PROPERTY(QString providerId READ providerId WRITE selectProvider NOTIFY providerChanged)
    // The chosen provider's name; empty while none is chosen.
    Q_PROPERTY(QString providerName READ providerName NOTIFY providerChanged)
    Q_PROPERTY(QString keyPage READ keyPage NOTIFY providerChanged)
    Q_PROPERTY(QString baseUrl READ baseUrl WRITE setBaseUrl NOTIFY formChanged)
    Q_PROPERTY(QString apiKey READ apiKey WRITE setApiKey NOTIFY formChanged)
    Q_PROPERTY(QString model READ model WRITE setModel NOTIFY formChanged)
    Q_PROPERTY(QString personaName READ personaName WRITE setPersonaName NOTIFY formChanged)
    Q_PROPERTY(QString personaDescription READ personaDescription WRITE setPersonaDescription NOTIFY
            formChanged)
    // "harborLamp", "paprika", or empty while none is chosen.
    Q_PROPERTY(QString promptType READ promptType WRITE selectPromptType NOTIFY formChanged)
    // The configurations by their JSON keys (the configuration bodies edit them whole).
    Q_PROPERTY(QVariantMap harborLampConfig READ harborLampConfig WRITE setHarborLampConfig NOTIFY
            formChanged)
    Q_PROPERTY(
        QVariantMap paprikaConfig READ paprikaConfig WRITE setPaprikaConfig NOTIFY formChanged)
    Q_PROPERTY(bool completing READ completing NOTIFY completingChanged)

    // The key page.
    Q_PROPERTY(bool keyHidden READ keyHidden WRITE setKeyHidden NOTIFY keyPageChanged)
    Q_PROPERTY(bool testing READ testing NOTIFY keyPageChanged)
    Q_PROPERTY(bool fetching READ fetching NOTIFY keyPageChanged)
    // "", "success" or "failure": the outcome of the last connection test.
    Q_PROPERTY(QString connectionResult READ connectionResult NOTIFY keyPageChanged)
    Q_PROPERTY(QStringList fetchedModels READ fetchedModels NOTIFY keyPageChanged)
    Q_PROPERTY(QStringList filteredModels READ filteredModels NOTIFY keyPageChanged)
    Q_PROPERTY(QString modelSearch READ modelSearch WRITE setModelSearch NOTIFY keyPageChanged)

public:
    static constexpr int pages = 7;
    static constexpr int providerPage = 1;
    static constexpr int keyPagePage = 2;
    static constexpr int personaPage = 3;
    static constexpr int promptChoicePage = 4;
    static constexpr int lastPage = pages - 1;

    explicit OnboardingModel(AppContext* context, QObject* parent = nullptr);

    int currentPage() const { return m_currentPage; }
    void setCurrentPage(int page);
    int pageCount() const { return pages; }
    bool canGoNext() const { return canLeave(m_currentPage); }
    // Whether "Next" may leave `page`.
    Q_INVOKABLE bool canLeave(int page) const;

    QVariantList providers() const;
    QString providerId() const { return m_providerId; }
    // Another provider than the chosen one clears the key, the typed URL, the model and the
    // key page.
    void selectProvider(const QString& id);
    QString providerName() const;
    QString keyPage() const;

    QString baseUrl() const { return m_baseUrl; }
    void setBaseUrl(const QString& value);
    QString apiKey() const { return m_apiKey; }
    void setApiKey(const QString& value);
    QString model() const { return m_model; }
    void setModel(const QString& value);
    QString personaName() const { return m_personaName; }
    void setPersonaName(const QString& value);
    QString personaDescription() const { return m_personaDescription; }
    void setPersonaDescription(const QString& value);

    QString promptType() const { return m_promptType; }
    // Another type than the chosen one starts that type's configuration from its default.
    void selectPromptType(const QString& type);
    QVariantMap harborLampConfig() const;
    void setHarborLampConfig(const QVariantMap& config);
    QVariantMap paprikaConfig() const;
    void setPaprikaConfig(const QVariantMap& config);

    bool completing() const { return m_completing; }

    bool keyHidden() const { return m_keyHidden; }
    void setKeyHidden(bool hidden);
    bool testing() const { return m_testing; }
    bool fetching() const { return m_fetching; }
    QString connectionResult() const { return m_connectionResult; }
    QStringList fetchedModels() const { return m_fetchedModels; }
    QStringList filteredModels() const { return m_filteredModels; }
    QString modelSearch() const { return m_modelSearch; }
    void setModelSearch(const QString& query);

    Q_INVOKABLE void next();
    Q_INVOKABLE void back();
    Q_INVOKABLE void testConnection();
    Q_INVOKABLE void fetchModels();
    // Puts a fetched model into the model field and closes the list.
    Q_INVOKABLE void pickModel(const QString& id);
    // "Start Chatting": stores everything, then marks the guide completed.
    Q_INVOKABLE void complete();

    // Finds the built-in prompt of the chosen type, writes its texts and configuration, and
    // makes it the default prompt. Nothing happens without a type.
    static QCoro::Task<void> applyOnboardingSystemPromptSelection(AppContext& context,
        QString promptType, HarborLampConfig harborLamp, PaprikaConfig paprika);

signals:
    void currentPageChanged();
    void providerChanged();
    void formChanged();
    void completingChanged();
    void keyPageChanged();
    // The guide is completed: the app opens home.
    void completed();

private:
    void resetKeyPage();
    void refilter();
    // The base URL the endpoint is reached at: the typed one for the custom provider, else the
    // provider's own.
    QString effectiveBaseUrl() const;
    QCoro::Task<void> storeEndpoint();
    QCoro::Task<void> runTest();
    QCoro::Task<void> runFetch();
    QCoro::Task<void> runComplete();

    int m_currentPage = 0;
    QString m_providerId;
    QString m_baseUrl;
    QString m_apiKey;
    QString m_model;
    QString m_personaName;
    QString m_personaDescription;
    QString m_promptType;
    QVariantMap m_harborLampConfig;
    QVariantMap m_paprikaConfig;
    bool m_completing = false;

    bool m_keyHidden = true;
    bool m_testing = false;
    bool m_fetching = false;
    QString m_connectionResult;
    QStringList m_fetchedModels;
    QStringList m_filteredModels;
    QString m_modelSearch;
    // Bumped whenever the provider changes, so an answer for the previous one is dropped.
    int m_providerGeneration = 0;

    // What a failed "Start Chatting" already did, so the retry does not do it again.
    std::optional<qint64> m_createdPersonaId;
    bool m_personaDefaultSet = false;
    bool m_startersImported = false;
};
