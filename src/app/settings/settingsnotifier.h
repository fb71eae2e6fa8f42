#pragma once

#include "app/common/asyncvalue.h"
#include "domain/entities/appsettingsentity.h"

#include <QObject>
#include <qcoro/qcorotask.h>

#include <functional>

class SettingsRepository;

// The application settings as the screens see them: loading, then the record (or the load's
// error). Each change is written to the store first and only then patched into the record, so
// the state never shows a value that is not saved. Ranges are the screens' business.
class SettingsNotifier : public QObject {
    Q_OBJECT

public:
    // Starts loading at once.
    explicit SettingsNotifier(SettingsRepository& repository, QObject* parent = nullptr);

    const AsyncValue<AppSettingsEntity>& state() const { return m_state; }
    // Reads the settings again (after a failed load): loading, then the record or the error.
    void reload();

    // Each throws what the store throws, leaving the state as it was.
    QCoro::Task<void> setApiBaseUrl(QString value);
    QCoro::Task<void> setApiModel(QString value);
    QCoro::Task<void> setApiProviderId(QString value);
    QCoro::Task<void> setApiConfiguration(QString baseUrl, QString model, QString providerId);
    QCoro::Task<void> setTemperature(double value);
    QCoro::Task<void> setTopP(double value);
    QCoro::Task<void> setMaxTokens(int value);
    QCoro::Task<void> setStreaming(bool value);
    QCoro::Task<void> setShowThinking(bool value);
    QCoro::Task<void> setContextMaxTokens(int value);
    QCoro::Task<void> setAutoScroll(bool value);
    QCoro::Task<void> setConfirmDelete(bool value);
    QCoro::Task<void> setShowTokenCount(bool value);
    QCoro::Task<void> setOnboardingCompleted();
    QCoro::Task<void> setSummaryEnabled(bool value);
    QCoro::Task<void> setSummaryTriggerInterval(int value);
    QCoro::Task<void> setSummaryRecentMessageCount(int value);
    QCoro::Task<void> setSummaryMaxTokens(int value);
    QCoro::Task<void> setSummaryText(QString model, QString prompt);
    QCoro::Task<void> setGhostwritingEnabled(bool value);
    QCoro::Task<void> setGhostwritingText(QString model, QString prompt);

signals:
    void changed();

private:
    QCoro::Task<void> loadSettings();
    template <typename V>
    QCoro::Task<void> writeField(const char* key, V AppSettingsEntity::Fields::*field, V value);
    // After a write: patches the record and answers true; false when there is no record
    // (still loading, or failed), in which case the caller reloads from what is now stored.
    bool patchRecord(const std::function<void(AppSettingsEntity::Fields&)>& patch);
    void setState(AsyncValue<AppSettingsEntity> state);

    SettingsRepository& m_repository;
    AsyncValue<AppSettingsEntity> m_state = AsyncValue<AppSettingsEntity>::loading();
};
