#include "database_helper.h"

#include "app_exception.h"
#include "crypto_service.h"
#include "field_cipher.h"
#include "sqlite/sqlite_connection.h"
#include "sqlite/sqlite_error.h"
#include "sqlite/sqlite_statement.h"
#include "sqlite/sqlite_transaction.h"
#include "time_stamp.h"
#include "uuid.h"

#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStandardPaths>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <exception>
#include <map>
#include <optional>
#include <type_traits>

const QString DatabaseHelper::kFileName = QStringLiteral("passwords.db");

const QStringList DatabaseHelper::kPasswordChangeMembers = {
    QStringLiteral("uuid"),         QStringLiteral("site"),       QStringLiteral("username"),
    QStringLiteral("password"),     QStringLiteral("notes"),      QStringLiteral("url"),
    QStringLiteral("is_deleted"),   QStringLiteral("created_at"), QStringLiteral("updated_at"),
    QStringLiteral("category_uuid")};

const QStringList DatabaseHelper::kCategoryChangeMembers = {
    QStringLiteral("id"),        QStringLiteral("uuid"),       QStringLiteral("name"),
    QStringLiteral("icon_name"), QStringLiteral("is_deleted"), QStringLiteral("created_at"),
    QStringLiteral("updated_at")};

namespace {

const QString kCreateCategories = QStringLiteral("CREATE TABLE categories (\n"
                                                 "  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                                                 "  uuid TEXT NOT NULL UNIQUE,\n"
                                                 "  name TEXT NOT NULL,\n"
                                                 "  icon_name TEXT,\n"
                                                 "  is_deleted INTEGER NOT NULL DEFAULT 0,\n"
                                                 "  created_at TEXT NOT NULL,\n"
                                                 "  updated_at TEXT NOT NULL\n"
                                                 ")");

const QString kCreatePasswords =
    QStringLiteral("CREATE TABLE passwords (\n"
                   "  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                   "  uuid TEXT NOT NULL UNIQUE,\n"
                   "  category_id INTEGER,\n"
                   "  site TEXT NOT NULL,\n"
                   "  username TEXT NOT NULL,\n"
                   "  password TEXT NOT NULL,\n"
                   "  notes TEXT,\n"
                   "  url TEXT,\n"
                   "  is_deleted INTEGER NOT NULL DEFAULT 0,\n"
                   "  created_at TEXT NOT NULL,\n"
                   "  updated_at TEXT NOT NULL,\n"
                   "  FOREIGN KEY (category_id) REFERENCES categories (id) ON DELETE SET NULL\n"
                   ")");

const QSet<QString> kCategoryColumns = {QStringLiteral("id"),         QStringLiteral("uuid"),
                                        QStringLiteral("name"),       QStringLiteral("icon_name"),
                                        QStringLiteral("is_deleted"), QStringLiteral("created_at"),
                                        QStringLiteral("updated_at")};

const QSet<QString> kPasswordColumns = {
    QStringLiteral("id"),         QStringLiteral("uuid"),      QStringLiteral("category_id"),
    QStringLiteral("site"),       QStringLiteral("username"),  QStringLiteral("password"),
    QStringLiteral("notes"),      QStringLiteral("url"),       QStringLiteral("is_deleted"),
    QStringLiteral("created_at"), QStringLiteral("updated_at")};

const QString kSite = QStringLiteral("site");
const QString kUsername = QStringLiteral("username");
const QString kPassword = QStringLiteral("password");
const QString kNotes = QStringLiteral("notes");
const QString kUrl = QStringLiteral("url");
const QString kName = QStringLiteral("name");
const QString kUuid = QStringLiteral("uuid");
const QString kCategoryId = QStringLiteral("category_id");
const QString kCategoryUuid = QStringLiteral("category_uuid");
const QString kIsDeleted = QStringLiteral("is_deleted");
const QString kUpdatedAt = QStringLiteral("updated_at");
const QString kId = QStringLiteral("id");

// Resets a cached statement when the operation leaves it, so that no read transaction
// stays open between operations (it would block WAL checkpoints and the wipe's close).
class StatementUse
{
public:
    explicit StatementUse(SqliteStatement &statement)
        : _statement(statement)
    {}
    ~StatementUse() { _statement.reset(); }
    StatementUse(const StatementUse &) = delete;
    StatementUse &operator=(const StatementUse &) = delete;
    SqliteStatement *operator->() { return &_statement; }
    SqliteStatement &operator*() { return _statement; }

private:
    SqliteStatement &_statement;
};

// How one column of a result becomes a member of a record.
enum class ColumnKind
{
    Stored,         // as stored
    SecretRequired, // decrypted; must be text
    SecretOptional, // decrypted; NULL counts as the empty text
};

struct ColumnPlan
{
    QString name;
    int index;
    ColumnKind kind;
    int secretSlot; // position among the row's secret columns, -1 for stored ones
};

// Columns in name order, so that each record's map is built by appending at its end
// (QMap's hinted insert) instead of searching: the vault load builds 10,000 of them.
std::vector<ColumnPlan> planColumns(const SqliteStatement &statement, const QStringList &required = {},
                                    const QStringList &optional = {})
{
    std::vector<ColumnPlan> plan;
    for (int i = 0; i < statement.columnCount(); ++i) {
        const QString name = statement.columnName(i);
        const ColumnKind kind = required.contains(name)   ? ColumnKind::SecretRequired
                                : optional.contains(name) ? ColumnKind::SecretOptional
                                                          : ColumnKind::Stored;
        plan.push_back({name, i, kind, -1});
    }
    std::sort(plan.begin(), plan.end(),
              [](const ColumnPlan &a, const ColumnPlan &b) { return a.name < b.name; });
    int slot = 0;
    for (ColumnPlan &column : plan) {
        if (column.kind != ColumnKind::Stored)
            column.secretSlot = slot++;
    }
    return plan;
}

// Where a secret column's stored text sits in StoredTable::arena; length -1 is NULL.
struct SecretSpan
{
    qsizetype offset;
    qsizetype length;
};

// The values of a result, row after row, columns in plan order. Secret columns are kept
// as their stored bytes (the field form is ASCII) in one arena instead of one text each:
// they are decrypted straight from there.
struct StoredTable
{
    std::vector<ColumnPlan> plan;
    std::vector<QVariant> cells; // secret columns leave a null cell
    std::vector<SecretSpan> secrets;
    QByteArray arena;
    qsizetype rows = 0;
};

StoredTable readStored(SqliteStatement &statement, const QStringList &required = {},
                       const QStringList &optional = {})
{
    StoredTable table{planColumns(statement, required, optional), {}, {}, {}, 0};
    while (statement.step()) {
        for (const ColumnPlan &column : table.plan) {
            if (column.kind == ColumnKind::Stored) {
                table.cells.push_back(statement.value(column.index));
                continue;
            }
            table.cells.emplace_back();
            if (statement.isNull(column.index) && column.kind == ColumnKind::SecretOptional) {
                table.secrets.push_back({0, -1});
                continue;
            }
            if (column.kind == ColumnKind::SecretRequired && !statement.isText(column.index))
                throw AppException(QStringLiteral("Invalid value of \"%1\"").arg(column.name));
            const QByteArrayView bytes = statement.textBytes(column.index);
            table.secrets.push_back({table.arena.size(), bytes.size()});
            table.arena.append(bytes);
        }
        ++table.rows;
    }
    return table;
}

// Records of rows [first, last), and for each the lower-cased texts of `keyColumns` (the
// first is the one the screens sort by; the others are what they search), one list per
// key column.
struct RecordRange
{
    DatabaseHelper::RecordList records;
    std::vector<std::vector<QString>> keys;
};

RecordRange buildRecords(const StoredTable &table, qsizetype first, qsizetype last, FieldCipher *cipher,
                         const QStringList &keyColumns = {})
{
    // Member names of our own for these records: the names' reference counts are then
    // touched by this thread alone, not by every thread that builds or frees records.
    std::vector<QString> names;
    std::vector<int> keyOfColumn; // index into RecordRange::keys, or -1
    for (const ColumnPlan &column : table.plan) {
        keyOfColumn.push_back(static_cast<int>(keyColumns.indexOf(column.name)));
        names.emplace_back(column.name.constData(), column.name.size());
    }
    const std::size_t width = table.plan.size();
    const std::size_t secretWidth = table.rows == 0 ? 0 : table.secrets.size() / std::size_t(table.rows);

    RecordRange out;
    out.records.reserve(last - first);
    out.keys.resize(static_cast<std::size_t>(keyColumns.size()));
    for (auto &keys : out.keys)
        keys.reserve(static_cast<std::size_t>(last - first));
    for (qsizetype r = first; r < last; ++r) {
        const QVariant *cells = table.cells.data() + static_cast<std::size_t>(r) * width;
        const SecretSpan *secrets = table.secrets.data() + static_cast<std::size_t>(r) * secretWidth;
        QVariantMap row;
        for (std::size_t c = 0; c < width; ++c) {
            const ColumnPlan &column = table.plan[c];
            QVariant value;
            if (column.kind == ColumnKind::Stored) {
                value = cells[c];
            } else {
                const SecretSpan span = secrets[column.secretSlot];
                value = span.length < 0 ? QString()
                                        : cipher->decrypt(QLatin1StringView(
                                              table.arena.constData() + span.offset, span.length));
            }
            if (keyOfColumn[c] >= 0)
                out.keys[static_cast<std::size_t>(keyOfColumn[c])].push_back(value.toString().toLower());
            row.insert(row.cend(), names[c], std::move(value));
        }
        out.records.append(std::move(row));
    }
    return out;
}

// Every row of `statement` as a record.
DatabaseHelper::RecordList readRecords(SqliteStatement &statement)
{
    const StoredTable table = readStored(statement);
    return buildRecords(table, 0, table.rows, nullptr).records;
}

// Puts a range's records in the order of their keys (code-unit order of the lower-cased
// texts, as the screens show them; equal keys keep table order).
std::vector<qsizetype> sortedOrder(const std::vector<QString> &keys)
{
    std::vector<qsizetype> order(keys.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<qsizetype>(i);
    std::stable_sort(order.begin(), order.end(), [&keys](qsizetype a, qsizetype b) {
        return keys[static_cast<std::size_t>(a)] < keys[static_cast<std::size_t>(b)];
    });
    return order;
}

// Decrypted records in the screens' order, with the lower-cased key texts of each (one
// list per key column, in the records' order).
struct SortedRecords
{
    DatabaseHelper::RecordList records;
    std::vector<QList<QString>> keys;
};

// Rows as decrypted records sorted by the lower-cased text of the first of `keyColumns`.
// Large results are split in two halves decrypted and sorted side by side, the second on
// the shared thread pool with its own cipher, and then merged: the main screen waits for
// this on every reload.
SortedRecords decryptSorted(const StoredTable &table, const SecureBuffer &key, const QStringList &keyColumns)
{
    struct Half
    {
        RecordRange range;
        std::vector<qsizetype> order;
        std::exception_ptr error;
    };
    auto decryptRange = [&table, &key, &keyColumns](qsizetype from, qsizetype to) -> Half {
        try {
            FieldCipher cipher(key);
            Half half{buildRecords(table, from, to, &cipher, keyColumns), {}, {}};
            half.order = sortedOrder(half.range.keys.front());
            return half;
        } catch (...) {
            return {{}, {}, std::current_exception()};
        }
    };

    constexpr qsizetype kParallelFrom = 2000;
    const bool parallel = table.rows >= kParallelFrom && QThreadPool::globalInstance()->maxThreadCount() >= 2;
    const qsizetype split = parallel ? table.rows / 2 : table.rows;
    // `table` and `key` outlive the second half: it is always waited for below.
    QFuture<Half> secondRun;
    if (parallel)
        secondRun = QtConcurrent::run(QThreadPool::globalInstance(), decryptRange, split, table.rows);
    Half first = decryptRange(0, split);
    Half second;
    if (parallel) {
        secondRun.waitForFinished();
        second = secondRun.takeResult();
    } else {
        second.range.keys.resize(first.range.keys.size());
    }
    for (const std::exception_ptr &error : {first.error, second.error}) {
        if (error)
            std::rethrow_exception(error);
    }

    // Merge the two sorted halves; on equal keys the first half (earlier rows) goes first.
    SortedRecords sorted;
    sorted.records.reserve(table.rows);
    sorted.keys.resize(first.range.keys.size());
    for (auto &keys : sorted.keys)
        keys.reserve(table.rows);
    auto take = [&sorted](Half &half, qsizetype i) {
        const auto at = static_cast<std::size_t>(i);
        sorted.records.append(std::move(half.range.records[i]));
        for (std::size_t k = 0; k < sorted.keys.size(); ++k)
            sorted.keys[k].append(std::move(half.range.keys[k][at]));
    };
    const std::vector<QString> &firstKeys = first.range.keys.front();
    const std::vector<QString> &secondKeys = second.range.keys.front();
    auto a = first.order.cbegin();
    auto b = second.order.cbegin();
    while (a != first.order.cend() || b != second.order.cend()) {
        const bool takeSecond = a == first.order.cend() ||
                                (b != second.order.cend() && secondKeys[static_cast<std::size_t>(*b)] <
                                                                 firstKeys[static_cast<std::size_t>(*a)]);
        if (takeSecond)
            take(second, *b++);
        else
            take(first, *a++);
    }
    return sorted;
}

const SecureBuffer &requireKey(const VaultKey &key)
{
    if (!key)
        throw AppException(QStringLiteral("No vault key"));
    return *key;
}

QString plainText(const QVariantMap &entry, const QString &field)
{
    const QVariant value = entry.value(field);
    return value.isNull() ? QString() : value.toString();
}

QVariant categoryIdOf(const QVariantMap &entry)
{
    const QVariant value = entry.value(kCategoryId);
    if (value.isNull())
        return {};
    bool ok = false;
    const qint64 id = value.toLongLong(&ok);
    if (!ok)
        throw AppException(QStringLiteral("Invalid category_id: %1").arg(value.toString()));
    return QVariant(id);
}

// "is_deleted" of a sync service record: 1 only for the JSON value true.
int deletedFlag(const QVariant &value)
{
    return value.typeId() == QMetaType::Bool && value.toBool() ? 1 : 0;
}

QString requiredText(const QVariantMap &record, const QString &member)
{
    const QVariant value = record.value(member);
    if (value.typeId() != QMetaType::QString)
        throw AppException(
            QStringLiteral("Missing or invalid \"%1\" in a record of the sync service").arg(member));
    return value.toString();
}

qint64 parseTime(const QString &text)
{
    const std::optional<qint64> micros = TimeStamp::parseMicroseconds(text);
    if (!micros)
        throw AppException(QStringLiteral("Invalid date format: %1").arg(text));
    return *micros;
}

template <typename T> struct Outcome
{
    std::optional<T> value;
    std::exception_ptr error;
};

template <> struct Outcome<void>
{
    std::exception_ptr error;
};

} // namespace

// Lives on the worker thread: only jobs submitted to the helper's one-thread pool touch it.
struct DatabaseHelper::Worker
{
    QString path;
    std::optional<SqliteConnection> connection;
    std::map<QString, SqliteStatement> statements;

    SqliteConnection &db()
    {
        if (!connection)
            open();
        return *connection;
    }

    SqliteStatement &statement(const QString &sql)
    {
        SqliteConnection &c = db();
        auto found = statements.find(sql);
        if (found == statements.end())
            found = statements.emplace(sql, c.prepare(sql)).first;
        return found->second;
    }

    void open()
    {
        const QFileInfo info(path);
        QDir dir = info.absoluteDir();
        if (!dir.exists()) {
            if (!QDir().mkpath(dir.absolutePath()))
                throw AppException(QStringLiteral("Cannot create the directory %1").arg(dir.absolutePath()));
            QFile::setPermissions(dir.absolutePath(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        if (!info.exists()) {
            // Create the file ourselves so that it is the user's alone from the first byte;
            // SQLite gives its -wal/-shm/-journal companions the same mode.
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                           QFileDevice::ReadOwner | QFileDevice::WriteOwner))
                throw AppException(QStringLiteral("Cannot create %1: %2").arg(path, file.errorString()));
            file.close();
        }

        SqliteConnection c(path);
        c.exec(QStringLiteral("PRAGMA busy_timeout = 5000"));
        // Reading the journal mode is the first real read of the file: a damaged file or one
        // that is not a database fails here and the error goes to the caller untouched.
        // WAL with synchronous=FULL: a returned write survives a crash or power loss, and
        // single-row commits cost one fsync of the log instead of the rollback journal's
        // several (measured in database_bench).
        static_cast<void>(c.queryText(QStringLiteral("PRAGMA journal_mode = WAL")));
        c.exec(QStringLiteral("PRAGMA synchronous = FULL"));
        const qint64 version = c.queryInt(QStringLiteral("PRAGMA user_version"));
        if (version == 0) {
            SqliteTransaction transaction(c);
            c.exec(kCreateCategories);
            c.exec(kCreatePasswords);
            c.exec(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
            transaction.commit();
        }
        connection.emplace(std::move(c));
    }

    void close()
    {
        statements.clear();
        if (connection) {
            connection->close();
            connection.reset();
        }
    }

    RecordList query(const QString &sql, const QVariantList &args = {})
    {
        StatementUse use(statement(sql));
        for (int i = 0; i < args.size(); ++i)
            use->bind(i + 1, args[i]);
        return readRecords(*use);
    }

    int change(const QString &sql, const QVariantList &args)
    {
        StatementUse use(statement(sql));
        for (int i = 0; i < args.size(); ++i)
            use->bind(i + 1, args[i]);
        use->run();
        return db().changes();
    }

    qint64 insert(const QString &sql, const QVariantList &args)
    {
        change(sql, args);
        return db().lastInsertRowId();
    }
};

namespace {

// A job on the helper's worker thread: `done` finishes when it has run, and `outcome` then
// holds its result or what it threw (QtConcurrent forwards only QException, so failures
// travel as exception_ptr).
template <typename T> struct Pending
{
    QFuture<void> done;
    std::shared_ptr<Outcome<T>> outcome;
};

// Runs `fn` on the helper's worker thread. The result is kept beside the future rather than
// in it: a future's result store keeps its copy until the future itself goes, so decrypted
// records would outlive the caller's last use of them and be freed later, at an unrelated
// moment on the UI thread. take() moves the result out, or rethrows the failure, on the
// awaiting thread. A plain function, not a coroutine: g++ 12 destroys lambda temporaries
// inside a co_await expression twice, so callers name the job first and then await it.
template <typename Fn> auto submit(QThreadPool *pool, Fn fn) -> Pending<std::invoke_result_t<Fn>>
{
    using T = std::invoke_result_t<Fn>;
    auto outcome = std::make_shared<Outcome<T>>();
    QFuture<void> done = QtConcurrent::run(pool, [fn = std::move(fn), outcome]() mutable {
        try {
            if constexpr (std::is_void_v<T>)
                fn();
            else
                outcome->value.emplace(fn());
        } catch (...) {
            outcome->error = std::current_exception();
        }
    });
    return {std::move(done), std::move(outcome)};
}

template <typename T> T take(Pending<T> &pending)
{
    Outcome<T> &outcome = *pending.outcome;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome.value);
}

// One write of a merge batch: validated column names, values to bind.
struct PendingWrite
{
    QString sql;
    QVariantList args;
};

// One table's side of a merge: its columns, and the statement texts already built (every
// record of a reply usually carries the same members, so the texts are made once).
struct MergeTable
{
    MergeTable(QString name, const QSet<QString> &tableColumns)
        : table(std::move(name))
        , columns(tableColumns)
        , lookupSql(QStringLiteral("SELECT updated_at FROM %1 WHERE uuid = ?").arg(table))
    {}

    QString table;
    const QSet<QString> &columns;
    QString lookupSql;
    QStringList insertNames;
    QString insertSql;
    QStringList updateNames;
    QString updateSql;
};

PendingWrite buildMergeWrite(MergeTable &target, const QVariantMap &record, bool update, const QString &uuid)
{
    // Member names come from the sync service: only names of real columns reach the SQL text.
    QStringList names;
    QVariantList args;
    names.reserve(record.size());
    args.reserve(record.size() + 1);
    for (auto it = record.cbegin(); it != record.cend(); ++it) {
        if (!target.columns.contains(it.key()))
            throw SqliteError(1,
                              QStringLiteral("table %1 has no column named %2").arg(target.table, it.key()));
        names << it.key();
        args << it.value();
    }
    if (update) {
        if (names != target.updateNames) {
            QStringList assignments;
            for (const QString &name : std::as_const(names))
                assignments << name + QStringLiteral(" = ?");
            target.updateSql = QStringLiteral("UPDATE %1 SET %2 WHERE uuid = ?")
                                   .arg(target.table, assignments.join(QStringLiteral(", ")));
            target.updateNames = names;
        }
        args << uuid;
        return {target.updateSql, std::move(args)};
    }
    if (names != target.insertNames) {
        const QString placeholders =
            QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "));
        target.insertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(target.table, names.join(QStringLiteral(", ")), placeholders);
        target.insertNames = names;
    }
    return {target.insertSql, std::move(args)};
}

// Decides insert, update or nothing for one record, by uuid and updated_at.
std::optional<PendingWrite> mergeDecision(DatabaseHelper::Worker &worker, MergeTable &target,
                                          const QVariantMap &record)
{
    const QString uuid = requiredText(record, kUuid);
    const QString remoteUpdatedAt = requiredText(record, kUpdatedAt);

    StatementUse use(worker.statement(target.lookupSql));
    use->bindText(1, uuid);
    if (!use->step()) {
        if (record.value(kIsDeleted).toInt() != 0)
            return std::nullopt; // a deletion never creates a row
        return buildMergeWrite(target, record, false, uuid);
    }
    const QString localUpdatedAt = use->text(0);
    if (parseTime(localUpdatedAt) < parseTime(remoteUpdatedAt))
        return buildMergeWrite(target, record, true, uuid);
    return std::nullopt; // equal or newer local row wins
}

QString decryptText(FieldCipher &cipher, const QVariantMap &row, const QString &field, bool required)
{
    const QVariant value = row.value(field);
    if (value.typeId() != QMetaType::QString) {
        if (required)
            throw AppException(QStringLiteral("Invalid value of \"%1\"").arg(field));
        if (value.isNull())
            return QString();
        return cipher.decrypt(value.toString());
    }
    return cipher.decrypt(value.toString());
}

} // namespace

DatabaseHelper &DatabaseHelper::instance()
{
    static DatabaseHelper helper(defaultDatabasePath());
    return helper;
}

QString DatabaseHelper::defaultDatabasePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QLatin1Char('/') +
           kFileName;
}

DatabaseHelper::DatabaseHelper(QString path)
    : _path(std::move(path))
    , _worker(std::make_shared<Worker>())
    , _pool(std::make_unique<QThreadPool>())
{
    _worker->path = _path;
    _pool->setMaxThreadCount(1);
    _pool->setExpiryTimeout(-1);
}

DatabaseHelper::~DatabaseHelper()
{
    _pool->waitForDone();
}

QCoro::Task<> DatabaseHelper::database()
{
    auto pending = submit(_pool.get(), [worker = _worker] { worker->db(); });
    co_await pending.done;
    take(pending);
}

QCoro::Task<DatabaseHelper::RecordList> DatabaseHelper::getAllCategories()
{
    auto pending = submit(_pool.get(), [worker = _worker] {
        return worker->query(
            QStringLiteral("SELECT * FROM categories WHERE is_deleted = 0 ORDER BY name ASC"));
    });
    co_await pending.done;
    co_return take(pending);
}

QCoro::Task<DatabaseHelper::RecordList> DatabaseHelper::getAllPasswords()
{
    auto pending = submit(_pool.get(), [worker = _worker] {
        return worker->query(QStringLiteral("SELECT * FROM passwords WHERE is_deleted = 0"));
    });
    co_await pending.done;
    co_return take(pending);
}

DatabaseHelper::Record DatabaseHelper::decryptPasswordRow(const Record &row, FieldCipher &cipher)
{
    Record out = row;
    out.insert(kSite, decryptText(cipher, row, kSite, true));
    out.insert(kUsername, decryptText(cipher, row, kUsername, true));
    out.insert(kPassword, decryptText(cipher, row, kPassword, true));
    out.insert(kNotes, decryptText(cipher, row, kNotes, false));
    out.insert(kUrl, decryptText(cipher, row, kUrl, false));
    return out;
}

DatabaseHelper::Record DatabaseHelper::decryptCategoryRow(const Record &row, FieldCipher &cipher)
{
    Record out = row;
    out.insert(kName, decryptText(cipher, row, kName, true));
    return out;
}

QCoro::Task<DatabaseHelper::DecryptedVault> DatabaseHelper::loadDecryptedVault(VaultKey key)
{
    auto pending = submit(_pool.get(), [worker = _worker, key = std::move(key)] {
        const SecureBuffer &secret = requireKey(key);
        StoredTable passwords;
        StoredTable categories;
        {
            StatementUse use(
                worker->statement(QStringLiteral("SELECT * FROM passwords WHERE is_deleted = 0")));
            passwords = readStored(*use, {kSite, kUsername, kPassword}, {kNotes, kUrl});
        }
        {
            StatementUse use(worker->statement(
                QStringLiteral("SELECT * FROM categories WHERE is_deleted = 0 ORDER BY name ASC")));
            categories = readStored(*use, {kName});
        }
        SortedRecords entries = decryptSorted(passwords, secret, {kSite, kUsername});
        DecryptedVault vault;
        vault.passwords = std::move(entries.records);
        vault.siteKeys = std::move(entries.keys[0]);
        vault.usernameKeys = std::move(entries.keys[1]);
        vault.categories = decryptSorted(categories, secret, {kName}).records;
        return vault;
    });
    co_await pending.done;
    co_return take(pending);
}

QCoro::Task<qint64> DatabaseHelper::addCategory(QString name, VaultKey key)
{
    auto pending = submit(_pool.get(), [worker = _worker, name = std::move(name), key = std::move(key)] {
        const QString now = TimeStamp::now();
        FieldCipher cipher(requireKey(key));
        const QString encrypted = cipher.encrypt(name);
        const QVariantList args = {Uuid::generateV4(), encrypted, now, now};
        return worker->insert(
            QStringLiteral("INSERT INTO categories (uuid, name, created_at, updated_at) VALUES (?, ?, ?, ?)"),
            args);
    });
    co_await pending.done;
    co_return take(pending);
}

QCoro::Task<int> DatabaseHelper::updateCategory(qint64 id, QString name, VaultKey key)
{
    auto pending = submit(_pool.get(), [worker = _worker, id, name = std::move(name), key = std::move(key)] {
        const QString now = TimeStamp::now();
        FieldCipher cipher(requireKey(key));
        const QVariantList args = {cipher.encrypt(name), now, id};
        return worker->change(QStringLiteral("UPDATE categories SET name = ?, updated_at = ? WHERE id = ?"),
                              args);
    });
    co_await pending.done;
    co_return take(pending);
}

QCoro::Task<int> DatabaseHelper::deleteCategory(qint64 id)
{
    auto pending = submit(_pool.get(), [worker = _worker, id] {
        const QVariantList args = {TimeStamp::now(), id};
        return worker->change(
            QStringLiteral("UPDATE categories SET is_deleted = 1, updated_at = ? WHERE id = ?"), args);
    });
    co_await pending.done;
    co_return take(pending);
}

QCoro::Task<qint64> DatabaseHelper::addPassword(Record entry, VaultKey key)
{
    auto pending = submit(_pool.get(), [worker = _worker, entry = std::move(entry), key = std::move(key)] {
        const QString now = TimeStamp::now();
        FieldCipher cipher(requireKey(key));
        QVariantList args;
        args << Uuid::generateV4() << categoryIdOf(entry);
        for (const QString &field : {kSite, kUsername, kPassword, kNotes, kUrl})
            args << cipher.encrypt(plainText(entry, field));
        args << now << now;
        return worker->insert(
            QStringLiteral("INSERT INTO passwords (uuid, category_id, site, username, password, "
                           "notes, url, is_deleted, created_at, updated_at) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?)"),
            args);
    });
    co_await pending.done;
    co_return take(pending);
}

QCoro::Task<int> DatabaseHelper::updatePassword(qint64 id, Record entry, VaultKey key)
{
    auto pending =
        submit(_pool.get(), [worker = _worker, id, entry = std::move(entry), key = std::move(key)] {
            const QString now = TimeStamp::now();
            FieldCipher cipher(requireKey(key));
            QVariantList args;
            for (const QString &field : {kSite, kUsername, kPassword, kNotes, kUrl})
                args << cipher.encrypt(plainText(entry, field));
            args << categoryIdOf(entry) << now << id;
            return worker->change(
                QStringLiteral("UPDATE passwords SET site = ?, username = ?, password = ?, notes = ?, "
                               "url = ?, category_id = ?, updated_at = ? WHERE id = ?"),
                args);
        });
    co_await pending.done;
    co_return take(pending);
}

QCoro::Task<int> DatabaseHelper::deletePassword(qint64 id)
{
    auto pending = submit(_pool.get(), [worker = _worker, id] {
        const QVariantList args = {TimeStamp::now(), id};
        return worker->change(
            QStringLiteral("UPDATE passwords SET is_deleted = 1, updated_at = ? WHERE id = ?"), args);
    });
    co_await pending.done;
    co_return take(pending);
}

QCoro::Task<> DatabaseHelper::closeAndDeleteDatabase()
{
    auto pending = submit(_pool.get(), [worker = _worker] {
        // A failure to close reaches the caller: the file must not vanish under an open handle.
        worker->close();
        for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
            QFile file(worker->path + QLatin1String(suffix));
            // A companion that does not exist or cannot be removed is skipped; only the
            // debug output hears of it.
            if (file.exists() && !file.remove())
                qDebug().noquote() << QStringLiteral("Error al eliminar el archivo de la base de datos: ") +
                                          file.fileName() + QStringLiteral(": ") + file.errorString();
        }
    });
    co_await pending.done;
    take(pending);
}

QCoro::Task<DatabaseHelper::RecordList> DatabaseHelper::getPasswordChangesSince(QString since)
{
    auto pending = submit(_pool.get(), [worker = _worker, since = std::move(since)] {
        // Columns in the alphabetical order of the record's members, so each record is
        // built by appending (category_id becomes category_uuid, which sorts first too).
        // The names are this call's own copies: their reference counts are then touched by
        // no other thread while the records are built.
        std::vector<QString> members;
        for (const QString &name : {QStringLiteral("category_uuid"), QStringLiteral("created_at"), kIsDeleted,
                                    kNotes, kPassword, kSite, kUpdatedAt, kUrl, kUsername, kUuid})
            members.emplace_back(name.constData(), name.size());
        StatementUse select(worker->statement(QStringLiteral(
            "SELECT category_id, created_at, is_deleted, notes, password, site, updated_at, url, "
            "username, uuid FROM passwords WHERE updated_at > ?")));
        select->bindText(1, since);
        QHash<qint64, QVariant> categoryUuids;
        RecordList changes;
        while (select->step()) {
            QVariant categoryUuid;
            if (!select->isNull(0)) {
                const qint64 id = select->integer(0);
                auto found = categoryUuids.constFind(id);
                if (found == categoryUuids.cend()) {
                    StatementUse lookup(
                        worker->statement(QStringLiteral("SELECT uuid FROM categories WHERE id = ?")));
                    lookup->bindInt(1, id);
                    found = categoryUuids.insert(id, lookup->step() ? lookup->value(0) : QVariant());
                }
                categoryUuid = *found;
            }
            Record change;
            change.insert(change.cend(), members[0], categoryUuid);
            change.insert(change.cend(), members[1], select->value(1));
            change.insert(change.cend(), members[2], select->integer(2) == 1);
            for (int column = 3; column < static_cast<int>(members.size()); ++column)
                change.insert(change.cend(), members[static_cast<std::size_t>(column)],
                              select->value(column));
            changes.append(std::move(change));
        }
        return changes;
    });
    co_await pending.done;
    co_return take(pending);
}

QCoro::Task<DatabaseHelper::RecordList> DatabaseHelper::getCategoryChangesSince(QString since)
{
    auto pending = submit(_pool.get(), [worker = _worker, since = std::move(since)] {
        const QVariantList args = {since};
        return worker->query(QStringLiteral("SELECT * FROM categories WHERE updated_at > ?"), args);
    });
    co_await pending.done;
    co_return take(pending);
}

QCoro::Task<> DatabaseHelper::applyServerChanges(RecordList entryRecords, RecordList categoryRecords)
{
    auto pending = submit(_pool.get(), [worker = _worker, entryRecords = std::move(entryRecords),
                                        categoryRecords = std::move(categoryRecords)] {
        // Categories first, committed on their own, so that entries can name the
        // categories of the same reply. Each batch decides and writes inside one write
        // transaction: the rows it compares against cannot change under it, and the
        // lookups do not each open and close a read transaction of their own.
        MergeTable categories{QStringLiteral("categories"), kCategoryColumns};
        MergeTable passwords{QStringLiteral("passwords"), kPasswordColumns};
        if (!categoryRecords.isEmpty()) {
            SqliteTransaction transaction(worker->db());
            for (const Record &original : categoryRecords) {
                Record record = original;
                record.remove(QStringLiteral("icon_name"));
                record.insert(kIsDeleted, deletedFlag(original.value(kIsDeleted)));
                record.remove(QStringLiteral("user_id"));
                record.remove(kId);
                if (const auto write = mergeDecision(*worker, categories, record))
                    worker->change(write->sql, write->args);
            }
            transaction.commit();
        }

        if (!entryRecords.isEmpty()) {
            SqliteTransaction transaction(worker->db());
            for (const Record &original : entryRecords) {
                Record record = original;
                record.insert(kIsDeleted, deletedFlag(original.value(kIsDeleted)));
                record.remove(kId);
                const QVariant categoryUuid = record.take(kCategoryUuid);
                QVariant categoryId;
                if (!categoryUuid.isNull()) {
                    StatementUse use(
                        worker->statement(QStringLiteral("SELECT id FROM categories WHERE uuid = ?")));
                    use->bind(1, categoryUuid);
                    if (use->step())
                        categoryId = use->value(0);
                }
                record.insert(kCategoryId, categoryId);
                if (const auto write = mergeDecision(*worker, passwords, record))
                    worker->change(write->sql, write->args);
            }
            transaction.commit();
        }
    });
    co_await pending.done;
    take(pending);
}
