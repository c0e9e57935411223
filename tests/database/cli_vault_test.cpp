// kelmora-cli init / add / list against real files in a private home directory.
#include "database/database_test_support.h"
#include "sqlite/sqlite_connection.h"
#include "support/cli_process.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using kelmora_test::CliRun;

// Each test gets a new temporary directory, and runCli receives it as the home path. Vault files
// written by one test therefore never reach another, and databasePath points inside that
// directory.
class CliVaultTest : public ::testing::Test
{
protected:
    // Every path below depends on the temporary directory, so the test stops here if it could not
    // be created.
    void SetUp() override { ASSERT_TRUE(home.isValid()); }

    CliRun cli(const QStringList &args, const QByteArray &input)
    {
        return kelmora_test::runCli(QStringLiteral(KELMORA_CLI), args, input, {home.path()});
    }

    QString databasePath() const
    {
        return home.filePath(QStringLiteral("data/Kelmora/kelmora/passwords.db"));
    }

    // Opens the vault file directly and counts rows without going through the CLI. It returns 0
    // when no file exists yet, so a test can call it before init or after a refused one. The table
    // name is pasted into the SQL, so callers pass only literal table names.
    qint64 count(const QString &table)
    {
        if (!QFileInfo::exists(databasePath()))
            return 0;
        SqliteConnection connection(databasePath());
        return connection.queryInt(QStringLiteral("SELECT count(*) FROM ") + table);
    }

    // Standard input carries the master password line first and then the entry's password line.
    // The default entry password keeps the call sites short when the password itself is not under
    // test.
    void add(const QStringList &args, const QByteArray &entryPassword = "pw")
    {
        const CliRun run =
            cli(QStringList{QStringLiteral("add")} + args, "master pw\n" + entryPassword + "\n");
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    }

    QTemporaryDir home;
};

TEST_F(CliVaultTest, InitAddAndListLikeTheMainScreen)
{
    // init reads the new master password twice, the second line as confirmation.
    CliRun run = cli({QStringLiteral("init")}, "master pw\nmaster pw\n");
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // A second init is refused even with a different password, and the vault created above stays
    // as it was.
    run = cli({QStringLiteral("init")}, "other\nother\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, QStringLiteral("kelmora-cli: a vault already exists on this machine\n"));

    add({QStringLiteral("--site"), QStringLiteral("beta"), QStringLiteral("--username"),
         QStringLiteral("bob"), QStringLiteral("--category"), QStringLiteral("Work")});
    add({QStringLiteral("--site"), QStringLiteral("Alpha"), QStringLiteral("--username"),
         QStringLiteral("ann"), QStringLiteral("--url"), QStringLiteral("https://alpha.example"),
         QStringLiteral("--notes"), QStringLiteral("Bo in notes is not searched")});
    add({QStringLiteral("--site"), QStringLiteral("alpha2"), QStringLiteral("--username"),
         QStringLiteral("al"), QStringLiteral("--category"), QStringLiteral("Work")});
    add({QStringLiteral("--site"), QStringLiteral("gämma"), QStringLiteral("--username"),
         QStringLiteral("Bob2"), QStringLiteral("--category"), QStringLiteral("Home")});
    // Two entries ask for "Work", yet only two categories exist, so add reuses a category that has
    // the same name instead of creating a duplicate.
    EXPECT_EQ(count(QStringLiteral("categories")), 2); // "Work" was created once
    // The vault file is readable and writable by its owner only.
    EXPECT_EQ(posixMode(databasePath()), 0600u);

    // Output is one "site<TAB>username" line per entry, sorted case-insensitively by site. "ÄM"
    // finding "gämma" shows that case folding covers non-ASCII letters. "BO" matches "bob" and
    // "Bob2" through the user name, while the "Bo" in Alpha's notes is ignored.
    const struct
    {
        QStringList args;
        const char *expected;
    } cases[] = {
        {{}, "Alpha\tann\nalpha2\tal\nbeta\tbob\ngämma\tBob2\n"},
        {{QStringLiteral("--search"), QStringLiteral("ÄM")}, "gämma\tBob2\n"},
        // The user name is searched too; Home's "Bob2" is outside the chosen category.
        {{QStringLiteral("--category"), QStringLiteral("Work"), QStringLiteral("--search"),
          QStringLiteral("BO")},
         "beta\tbob\n"},
    };
    for (const auto &c : cases) {
        // list reads only the master password line.
        run = cli(QStringList{QStringLiteral("list")} + c.args, "master pw\n");
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, QString::fromUtf8(c.expected)) << c.args.join(QLatin1Char(' ')).toStdString();
    }

    // A wrong master password: the fixed message, exit 1, nothing written.
    const QStringList addArgs{QStringLiteral("add"), QStringLiteral("--site"),
                              QStringLiteral("t"),   QStringLiteral("--username"),
                              QStringLiteral("u"),   QStringLiteral("--category"),
                              QStringLiteral("New")};

    for (const QStringList &args : {addArgs, QStringList{QStringLiteral("list")}}) {
        // The trailing space makes the first line differ from the real password, so the line is
        // compared whole, without trimming. The second line is there only so that add would have
        // an entry password if it got that far.
        run = cli(args, "master pw \npw\n");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, QStringLiteral("kelmora-cli: The master password is incorrect.\n"));
        EXPECT_EQ(run.out, QString());
    }
    // Four entries and two categories are still there, so the refused add wrote neither its entry
    // nor its "New" category.
    EXPECT_EQ(count(QStringLiteral("passwords")), 4);
    EXPECT_EQ(count(QStringLiteral("categories")), 2);
}

// Each case gives the expected exit code and, where err is set, the exact standard error. The two
// exit-2 cases have malformed argument lists, and their message text is left unchecked.
TEST_F(CliVaultTest, RefusesBadInput)
{
    const struct
    {
        QStringList args;
        QByteArray input;
        int exitCode;
        const char *err;
    } cases[] = {
        {{QStringLiteral("list")},
         "pw\n",
         1,
         "kelmora-cli: no vault on this machine (create one with 'kelmora-cli init')\n"},
        {{QStringLiteral("init")}, "one\ntwo\n", 1, "kelmora-cli: Passwords do not match.\n"},
        {{QStringLiteral("init")}, "pw \npw\n", 1, "kelmora-cli: Passwords do not match.\n"},
        {{QStringLiteral("init")}, "\n\n", 1, "kelmora-cli: Password cannot be empty.\n"},
        {{QStringLiteral("add"), QStringLiteral("--site"), QStringLiteral("s")}, "", 2, nullptr},
        {{QStringLiteral("list"), QStringLiteral("--bogus"), QStringLiteral("x")}, "", 2, nullptr},
    };
    for (const auto &c : cases) {
        const CliRun run = cli(c.args, c.input);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.join(QLatin1Char(' ')).toStdString();
        if (c.err) {
            EXPECT_EQ(run.err, QString::fromUtf8(c.err));
        }
    }
    // No refused command, not even a failed init, leaves a vault file behind.
    EXPECT_FALSE(QFileInfo::exists(databasePath()));
}

} // namespace
