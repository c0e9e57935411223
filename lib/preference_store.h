#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// Typed per-user preferences in one JSON file in the per-user configuration
// directory. Opened once per process; every write is durable (atomic replace and
// flush) before it returns; the file is readable by the user alone. A file that
// cannot be read or parsed is an error (AppException), never silently replaced.
class PreferenceStore
{
public:
    // The process-wide store, opened on first call; later calls give the same store.
    [[nodiscard]] static QCoro::Task<PreferenceStore *> instance();

    std::optional<bool> getBool(const QString &key) const;
    std::optional<int> getInt(const QString &key) const;
    std::optional<QString> getString(const QString &key) const;

    [[nodiscard]] QCoro::Task<> setBool(const QString &key, bool value);
    [[nodiscard]] QCoro::Task<> setInt(const QString &key, int value);
    [[nodiscard]] QCoro::Task<> setString(const QString &key, const QString &value);
    [[nodiscard]] QCoro::Task<> remove(const QString &key);
    [[nodiscard]] QCoro::Task<> clear();

    QString filePath() const { return _path; }

    // Tests only: forget the process-wide store so the next instance() reopens it.
    static void resetForTests();

private:
    explicit PreferenceStore(QString path, QJsonObject values);
    // Writes the values as they are now; the failure's text, or "" when the file holds them.
    [[nodiscard]] QCoro::Task<QString> writeValues();
    // Sets (or, with no value, removes) one key and writes the file; when the write
    // fails the key gets its previous value back and the failure reaches the caller.
    [[nodiscard]] QCoro::Task<> update(QString key, std::optional<QJsonValue> value);

    QString _path;
    QJsonObject _values;
};
