// kelmora-cli import / export end to end, against real files in a private home folder.
#include "support/cli_process.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {
using kelmora_test::CliRun;

// Each test gets a fresh temporary home folder and a vault created with "master pw", typed twice
// on standard input.
class CliCsvTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        const CliRun init = cli({"init"}, "master pw\nmaster pw\n");
        ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
    }

    CliRun cli(const QStringList &args, const QByteArray &input)
    {
        // Runs the built CLI binary named by KELMORA_CLI with the given arguments, feeding input
        // on standard input.
        return kelmora_test::runCli(QStringLiteral(KELMORA_CLI), args, input, {home.path(), true});
    }

    // Writes the given bytes into the home folder and returns the path. A failed open is reported
    // but does not stop the test.
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = home.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }

    QTemporaryDir home;
};

TEST_F(CliCsvTest, ImportPrintsTheSummaryAndMessagesInEnglish)
{
    // Header aliases map Title, Login Name, Password and Group. Row 2 imports with the password
    // p,w. Row 3, "short", has one field, so it is skipped and reported. The blank row ",," is not
    // counted, which gives a total of 2.
    const QString csv =
        file("in.csv", "Title,Login Name,Password,Group\nBank,me,\"p,w\",Work/Finance\nshort\n,,\n");
    const CliRun run = cli({"import", csv}, "master pw\n");
    // Any skipped row makes the exit code 1, even though one row was imported.
    EXPECT_EQ(run.exitCode, 1) << "a row was skipped";
    EXPECT_EQ(run.out,
              QStringLiteral("1 of 2 passwords successfully imported. ✅\n"
                             "• Row 3: Skipped due to incorrect format or missing columns. ⚠️\n"));

    const CliRun clean =
        cli({"import", file("ok.csv", "site,username,password\nMail,me,pw\n")}, "master pw\n");
    EXPECT_EQ(clean.exitCode, 0) << clean.err.toStdString();
    // With a count of 1 the word is singular.
    EXPECT_EQ(clean.out, QStringLiteral("1 of 1 password successfully imported. ✅\n"));

    const CliRun list = cli({"list"}, "master pw\n");
    EXPECT_EQ(list.out, QStringLiteral("Bank\tme\nMail\tme\n"));
}

TEST_F(CliCsvTest, ExportWritesTheAppsFileOwnerOnly)
{
    ASSERT_EQ(
        cli({"import",
             file("in.csv", "site,username,password,notes,category\nBank,me,\"a\"\"b\",\"x\ny\",Work\n")},
            "master pw\n")
            .exitCode,
        0);
    const QString out = home.filePath("kelmora_export.csv");
    const CliRun run = cli({"export", out}, "master pw\n");
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("Vault exported successfully. ✅\n"));
    QFile exported(out);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    // The export always writes the url column, left empty here. Rows end in CRLF with none after
    // the last, and the doubled quote and the line feed in notes come back inside quotes.
    EXPECT_EQ(exported.readAll(), QByteArray("site,url,username,password,notes,category\r\n"
                                             "Bank,,me,\"a\"\"b\",\"x\ny\",Work"));
    struct stat info
    {
    };
    // Only the permission bits are compared: read and write for the owner, nothing for group or
    // others.
    ASSERT_EQ(::stat(out.toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(CliCsvTest, WrongPasswordAndUsageAreRefused)
{
    const QString out = home.filePath("x.csv");
    // A wrong master password exits with 1 and must not create the target file.
    const CliRun wrong = cli({"export", out}, "not it\n");
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_TRUE(wrong.err.contains("master password is incorrect")) << wrong.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));

    // Wrong argument counts are usage errors with exit code 2, and no password is read.
    EXPECT_EQ(cli({"import"}, "").exitCode, 2);
    EXPECT_EQ(cli({"export", "a", "b"}, "").exitCode, 2);
}
} // namespace
