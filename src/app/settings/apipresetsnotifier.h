#pragma once

#include "domain/entities/apipresetdata.h"

#include <QList>
#include <QObject>
#include <qcoro/qcorotask.h>

class SecureStorage;
class SettingsRepository;

// The user's saved API configurations. The list is stored as a setting; each configuration's key
// lives only in the secure store, under its own entry.
class ApiPresetsNotifier : public QObject {
    Q_OBJECT

public:
    // Starts loading at once. A stored list that cannot be read shows as empty and is left as
    // it is until the next save replaces it.
    ApiPresetsNotifier(
        SettingsRepository& repository, SecureStorage& storage, QObject* parent = nullptr);

    const QList<ApiPresetData>& state() const { return m_state; }
    bool isLoaded() const { return m_loaded; }

    // Changes wait for the initial load, so the list they extend is the stored one.
    // Stores the key first, so a configuration is never listed without its key.
    QCoro::Task<void> savePreset(QString apiKey, QString baseUrl, QString model, QString name);
    // Throws StateError for an id that is not in the list.
    QCoro::Task<void> deletePreset(QString id);
    // The configuration's key; "" when there is none or the store fails.
    QCoro::Task<QString> loadPresetApiKey(QString id);
    // The configuration's key, "" when there is none; a store that cannot read it (a locked
    // keyring) throws, so that a caller never takes the failure for an empty key.
    QCoro::Task<QString> readPresetApiKey(QString id);

signals:
    void changed();
    // Once, when the initial load has finished, whether it succeeded or not.
    void loadFinished();

private:
    QCoro::Task<void> load();
    QCoro::Task<void> waitForLoad();
    QCoro::Task<void> persist(QList<ApiPresetData> presets);
    void setState(QList<ApiPresetData> state);

    SettingsRepository& m_repository;
    SecureStorage& m_storage;
    QList<ApiPresetData> m_state;
    bool m_loaded = false;
};
