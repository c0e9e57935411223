/*
 * Keeps the preferences as one JSON object in memory. The object is loaded once from
 * preferences.json in the per-user configuration directory and written out whole after every
 * change. instance() loads the file on a worker thread and shares that one load among concurrent
 * first callers. Setters change memory first, then await a write and roll the change back if the
 * write fails. Writes run on a single-thread pool, so each snapshot reaches disk in request order,
 * through QSaveFile with owner-only permissions.
 */
#include "preference_store.h"

#include "app_exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <cmath>
#include <memory>
#include <optional>
#include <utility>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

const QString kFileName = QStringLiteral("preferences.json");

// An empty error means success; a missing file is also a success, with no values. path is empty
// only when there is no directory.
struct LoadResult
{
    QString path;
    QJsonObject values;
    QString error;
};

// Writes run on one dedicated thread, in the order they were asked for, so a later
// write can never be overtaken by an earlier snapshot.
QThreadPool &writerPool()
{
    // The pool is allocated once and never deleted here. An expiry of -1 keeps its one thread
    // alive between writes.
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}

// g_instance is set on the first successful load and cleared only by resetForTests. g_loading
// holds a future only while a load is pending.
PreferenceStore *g_instance = nullptr;
std::optional<QFuture<LoadResult>> g_loading;

QString storeDirectory()
{
    // This can be empty on a platform without such a location; loadFile turns that into an error.
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

LoadResult loadFile(const QString &directory)
{
    LoadResult result;
    if (directory.isEmpty()) {
        result.error = QStringLiteral("no per-user configuration directory is available");
        return result;
    }
    result.path = QDir(directory).filePath(kFileName);
    QFile file(result.path);
    // A missing file starts the store empty. The path is already set, so the first write creates
    // the file.
    if (!file.exists())
        return result;
    if (!file.open(QIODevice::ReadOnly)) {
        result.error =
            QStringLiteral("cannot read the preferences file %1: %2").arg(result.path, file.errorString());
        return result;
    }
    const QByteArray data = file.readAll();
    // readAll does not report failure itself, so the device's error state is checked afterwards.
    if (file.error() != QFileDevice::NoError) {
        result.error =
            QStringLiteral("cannot read the preferences file %1: %2").arg(result.path, file.errorString());
        return result;
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    // Valid JSON that is not an object, such as [1,2], is rejected too, with "not a JSON object"
    // as the reason.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        result.error = QStringLiteral("the preferences file %1 is damaged (%2)")
                           .arg(result.path, parseError.error != QJsonParseError::NoError
                                                 ? parseError.errorString()
                                                 : QStringLiteral("not a JSON object"));
        return result;
    }
    result.values = document.object();
    return result;
}

#ifdef Q_OS_UNIX
// The rename inside QSaveFile::commit() is durable only once its directory is synced.
void syncDirectory(const QString &directory)
{
    // Failure to open or sync is ignored here, because the file has already been committed.
    const int fd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
#endif

// Returns an empty text on success, otherwise the reason.
QString writeFile(const QString &path, const QByteArray &data)
{
    const QString directory = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(directory))
        return QStringLiteral("cannot create the directory %1").arg(directory);
    // On each write the directory is set to owner-only access.
    QFile::setPermissions(directory,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write the preferences file %1: %2").arg(path, file.errorString());
    // The temporary file gets the owner-only mode before any byte lands in it.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        // cancelWriting discards the temporary file, so any previous preferences file stays as it
        // was.
        file.cancelWriting();
        return QStringLiteral("cannot restrict the preferences file %1 to its owner").arg(path);
    }
    // A short write or a failed flush stops before commit, so the old file stays in place.
    if (file.write(data) != data.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return QStringLiteral("cannot write the preferences file %1: %2").arg(path, reason);
    }
    // commit() fsyncs the data before renaming it over the old file.
    if (!file.commit())
        return QStringLiteral("cannot write the preferences file %1: %2").arg(path, file.errorString());
#ifdef Q_OS_UNIX
    syncDirectory(directory);
#endif
    return {};
}

} // namespace

PreferenceStore::PreferenceStore(QString path, QJsonObject values)
    : _path(std::move(path))
    , _values(std::move(values))
{}

QCoro::Task<PreferenceStore *> PreferenceStore::instance()
{
    if (g_instance)
        co_return g_instance;
    // Several first callers share one load of the file.
    if (!g_loading)
        g_loading = QtConcurrent::run(loadFile, storeDirectory());
    // A copy of the future is awaited, because another caller may reset g_loading while this one
    // is suspended.
    QFuture<LoadResult> loading = *g_loading;
    LoadResult result = co_await loading;
    // The first caller to resume builds the instance or throws; later callers find it set. If the
    // load failed, each waiter throws the same error, and the cleared g_loading lets a later call
    // try the load again.
    if (!g_instance) {
        g_loading.reset();
        if (!result.error.isEmpty())
            throw AppException(result.error);
        g_instance = new PreferenceStore(std::move(result.path), std::move(result.values));
    }
    co_return g_instance;
}

void PreferenceStore::resetForTests()
{
    // Waits for queued writes, so none is still touching the file when a test starts over.
    writerPool().waitForDone();
    delete g_instance;
    g_instance = nullptr;
    g_loading.reset();
}

std::optional<bool> PreferenceStore::getBool(const QString &key) const
{
    // A missing key and a value of another JSON type both give nullopt.
    const QJsonValue value = _values.value(key);
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

std::optional<int> PreferenceStore::getInt(const QString &key) const
{
    const QJsonValue value = _values.value(key);
    // JSON numbers are doubles. Only whole values within int range convert: 5.0 gives 5, while 5.5
    // or 3e9 give nullopt.
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (std::trunc(number) != number || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(number);
}

std::optional<QString> PreferenceStore::getString(const QString &key) const
{
    const QJsonValue value = _values.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

QCoro::Task<> PreferenceStore::setBool(const QString &key, bool value)
{
    co_await update(key, QJsonValue(value));
}

QCoro::Task<> PreferenceStore::setInt(const QString &key, int value)
{
    co_await update(key, QJsonValue(value));
}

QCoro::Task<> PreferenceStore::setString(const QString &key, const QString &value)
{
    co_await update(key, QJsonValue(value));
}

QCoro::Task<> PreferenceStore::remove(const QString &key)
{
    // In update, nullopt as the value means the key is removed.
    co_await update(key, std::nullopt);
}

QCoro::Task<> PreferenceStore::update(QString key, std::optional<QJsonValue> value)
{
    const QJsonValue previous = _values.value(key); // Undefined when absent
    if (value)
        _values.insert(key, *value);
    else
        _values.remove(key);
    // This stored value is compared after the write to detect whether a later call changed the key
    // while the write was pending.
    const QJsonValue written = _values.value(key);
    const QString error = co_await writeValues();
    if (!error.isEmpty()) {
        // The values in memory must not claim what the file does not hold, unless a
        // later call has changed this key in the meantime.
        if (_values.value(key) == written) {
            // If the key was absent before, it is removed again; otherwise the old value goes
            // back. For example, a failed change from 5 to 10 leaves 5.
            if (previous.isUndefined())
                _values.remove(key);
            else
                _values.insert(key, previous);
        }
        // The error is thrown only after the rollback, so the caller sees memory that matches the
        // file.
        throw AppException(error);
    }
}

QCoro::Task<> PreferenceStore::clear()
{
    // Memory is emptied first, so the snapshot taken by writeValues is empty.
    QJsonObject previous = std::exchange(_values, QJsonObject());
    const QString error = co_await writeValues();
    if (!error.isEmpty()) {
        // The old values come back only if nothing was added while the write was pending;
        // otherwise the newer values are kept and the old ones are dropped.
        if (_values.isEmpty())
            _values = std::move(previous);
        throw AppException(error);
    }
}

QCoro::Task<QString> PreferenceStore::writeValues()
{
    // Snapshot now, on the caller's thread; the writer thread only sees bytes.
    QByteArray data = QJsonDocument(_values).toJson(QJsonDocument::Indented);
    QString path = _path;
    // Named first: g++ 12 mishandles lambda temporaries inside a co_await expression.
    auto work = [path = std::move(path), data = std::move(data)]() { return writeFile(path, data); };
    QFuture<QString> future = QtConcurrent::run(&writerPool(), std::move(work));
    // Resolves to the text from writeFile: empty on success, otherwise the reason for the failure.
    co_return co_await future;
}
