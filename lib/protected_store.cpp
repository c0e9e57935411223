/*
 * Wraps QtKeychain jobs as coroutines. Each call builds a job for the fixed service name, sets the
 * key (and the text, for writes), starts it and waits for its finished signal before it reads the
 * job's error. A missing entry becomes an empty optional on read and is ignored on delete. Any
 * other error is thrown as AppException carrying the job's own message.
 */
#include "protected_store.h"

#include "app_exception.h"

#include <qt6keychain/keychain.h>

#include <QCoro/QCoroSignal>

#include <memory>

const QString ProtectedStore::kServiceName = QStringLiteral("Kelmora");

namespace {

struct JobDeleter
{
    // Jobs are released with deleteLater rather than delete, so the object is freed from the event
    // loop and not inside a call on it.
    void operator()(QKeychain::Job *job) const { job->deleteLater(); }
};

template <typename JobType> std::unique_ptr<JobType, JobDeleter> makeJob()
{
    std::unique_ptr<JobType, JobDeleter> job(new JobType(ProtectedStore::kServiceName));
    // Auto-delete is off because the unique_ptr owns the job. Otherwise the job could delete
    // itself after finishing while the coroutine still reads its error and data.
    job->setAutoDelete(false);
    // A plaintext copy of a secret on disk is exactly what this store exists to avoid.
    job->setInsecureFallback(false);
    return job;
}

QString failureText(const QKeychain::Job &job)
{
    return QStringLiteral("protected store: %1").arg(job.errorString());
}

} // namespace

QCoro::Task<std::optional<QString>> ProtectedStore::read(const QString &key) const
{
    auto job = makeJob<QKeychain::ReadPasswordJob>();
    job->setKey(key);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw AppException(failureText(*job));
    co_return job->textData();
}

QCoro::Task<> ProtectedStore::write(const QString &key, const QString &value) const
{
    auto job = makeJob<QKeychain::WritePasswordJob>();
    job->setKey(key);
    job->setTextData(value);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError)
        throw AppException(failureText(*job));
}

QCoro::Task<> ProtectedStore::remove(const QString &key) const
{
    auto job = makeJob<QKeychain::DeletePasswordJob>();
    job->setKey(key);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw AppException(failureText(*job));
}
