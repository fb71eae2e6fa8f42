#include "keychainsecurestorage.h"

#include "core/errors/securestorageexception.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

#include <memory>

namespace {

// Jobs delete themselves only when auto-delete is on, which would race with reading their
// result; we own them instead and hand them to the event loop when done.
struct JobDeleter {
    void operator()(QKeychain::Job* job) const { job->deleteLater(); }
};

template <typename Job> std::unique_ptr<Job, JobDeleter> makeJob(const QString& service)
{
    std::unique_ptr<Job, JobDeleter> job(new Job(service));
    job->setAutoDelete(false);
    // Without a keyring QtKeychain can keep secrets in a plain settings file; never allow that.
    job->setInsecureFallback(false);
    return job;
}

[[noreturn]] void fail(const char* operation, const QString& key, const QKeychain::Job& job)
{
    // The store's reason and the entry's name only; the value never goes into a message.
    throw SecureStorageException(QStringLiteral("Could not %1 the secure entry \"%2\": %3 (%4)")
                                     .arg(QString::fromLatin1(operation), key, job.errorString())
                                     .arg(static_cast<int>(job.error())));
}

// Whether the Secret Service holds the entry in a locked collection. A keyring that stays locked
// (its unlock prompt cancelled or impossible) hides its items from a read, which then reports
// "not found" exactly as for an entry that was never written; taking that for the empty value
// would let the next save erase the real one. The search sees locked items without unlocking
// them, so it tells the two apart and never prompts. No Secret Service (another backend, no
// bus) answers false: there is nothing locked to find.
QCoro::Task<bool> lockedEntryExists(const QString& service, const QString& key)
{
    QDBusMessage search = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"),
        QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
    // The attributes under which QtKeychain files an entry, sent as a{ss}.
    static const bool registered = (qDBusRegisterMetaType<QMap<QString, QString>>(), true);
    Q_UNUSED(registered);
    const QMap<QString, QString> attributes { { QStringLiteral("server"), service },
        { QStringLiteral("user"), key } };
    search << QVariant::fromValue(attributes);
    QDBusPendingCallWatcher watcher(QDBusConnection::sessionBus().asyncCall(search));
    if (!watcher.isFinished())
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    const QDBusPendingReply<QList<QDBusObjectPath>, QList<QDBusObjectPath>> reply = watcher;
    co_return !reply.isError() && !reply.argumentAt<1>().isEmpty();
}

} // namespace

KeychainSecureStorage::KeychainSecureStorage(QString service)
    : m_service(std::move(service))
{
}

QCoro::Task<std::optional<QString>> KeychainSecureStorage::read(QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service);
    job->setKey(key);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    if (job->error() == QKeychain::EntryNotFound) {
        if (co_await lockedEntryExists(m_service, key)) {
            throw SecureStorageException(
                QStringLiteral("The keyring that holds the secure entry \"%1\" is locked; unlock "
                               "it and try again.")
                    .arg(key));
        }
        co_return std::nullopt;
    }
    if (job->error() != QKeychain::NoError)
        fail("read", key, *job);
    co_return job->textData();
}

QCoro::Task<void> KeychainSecureStorage::write(QString key, QString value)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service);
    job->setKey(key);
    job->setTextData(value);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError)
        fail("write", key, *job);
}

QCoro::Task<void> KeychainSecureStorage::remove(QString key)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service);
    job->setKey(key);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        fail("delete", key, *job);
}
