#include "keychainsecurestorage.h"

#include "core/errors/securestorageexception.h"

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
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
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
