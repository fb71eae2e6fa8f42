#pragma once

#include "app/common/asyncvalue.h"

#include <QObject>
#include <qcoro/qcorotask.h>

class SecureStorage;

// The API key of the active configuration. It lives only in the secure store; this holds the
// loaded copy for the request signer and the settings screen.
class ApiKeyNotifier : public QObject {
    Q_OBJECT

public:
    static QString storageKey() { return QStringLiteral("api_key"); }

    // Starts loading at once; no entry reads as the empty key.
    explicit ApiKeyNotifier(SecureStorage& storage, QObject* parent = nullptr);

    const AsyncValue<QString>& state() const { return m_state; }
    // Reads the key again (after a failed read): loading, then the key or the error.
    void reload();

    // Writes the key (an empty one too: there is no separate delete), then shows it. A failed
    // write throws and changes nothing.
    QCoro::Task<void> setApiKey(QString key);

signals:
    void changed();

private:
    QCoro::Task<void> load();
    void setState(AsyncValue<QString> state);

    SecureStorage& m_storage;
    AsyncValue<QString> m_state = AsyncValue<QString>::loading();
};
