#pragma once

#include "database_helper.h"
#include "field_cipher.h"
#include "secure_buffer.h"
#include "sqlite/sqlite_connection.h"
#include "sqlite/sqlite_statement.h"
#include "support/await_task.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include <sys/stat.h>

// Readable failure output for Qt texts.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

// The file's permission bits, as the operating system reports them.
inline unsigned posixMode(const QString &path)
{
    struct stat info
    {
    };
    if (::stat(path.toLocal8Bit().constData(), &info) != 0)
        return 0;
    return info.st_mode & 0777;
}

// A fresh vault database file in its own temporary directory, plus a second, raw
// connection to the same file for looking at what was really stored.
class DatabaseTest : public ::testing::Test
{
protected:
    static VaultKey makeKey(unsigned char fill)
    {
        auto key = std::make_shared<SecureBuffer>(32);
        for (std::size_t i = 0; i < key->size(); ++i)
            key->data()[i] = static_cast<std::uint8_t>(fill + i);
        return key;
    }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("vault/passwords.db"));
        helper = std::make_unique<DatabaseHelper>(path);
    }

    // Runs the task to its end and rethrows its failure.
    template <typename T> static T await(QCoro::Task<T> task)
    {
        return kelmora_test::awaitTask(std::move(task));
    }
    static void await(QCoro::Task<> task) { kelmora_test::awaitTask(std::move(task)); }

    // Rows of `sql` through an independent connection, as QVariantMaps.
    QList<QVariantMap> raw(const QString &sql)
    {
        SqliteConnection connection(path);
        SqliteStatement statement = connection.prepare(sql);
        QList<QVariantMap> rows;
        while (statement.step()) {
            QVariantMap row;
            for (int i = 0; i < statement.columnCount(); ++i)
                row.insert(statement.columnName(i), statement.value(i));
            rows.append(row);
        }
        return rows;
    }
    void rawExec(const QString &sql)
    {
        SqliteConnection connection(path);
        connection.exec(sql);
    }
    QVariantMap rawRow(const QString &table, const QString &uuid)
    {
        const auto rows = raw(QStringLiteral("SELECT * FROM %1 WHERE uuid = '%2'").arg(table, uuid));
        return rows.isEmpty() ? QVariantMap() : rows.first();
    }

    QString decrypt(const QVariant &field)
    {
        FieldCipher cipher(*key);
        return cipher.decrypt(field.toString());
    }

    QTemporaryDir dir;
    QString path;
    VaultKey key = makeKey(1);
    std::unique_ptr<DatabaseHelper> helper;
};
