// The app's side of auto-type without a display: what it writes to the helper, and how
// it fails when the helper is missing or ends with an error.

#include "failure_of.h"
#include "keyfeed_service.h"
#include "platform/window_activation.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Each test gets a fresh temporary directory to act as the helper's directory, and counts how
// often the service asks for the window to be shown.
class KeyfeedServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every helper path below is built inside this directory, so the test stops here if it
        // could not be created.
        ASSERT_TRUE(_directory.isValid());
        WindowActivation::setHandler([this] {
            ++_windowShown;
            return true;
        });
    }

    // Clears the handler so the lambda, which captures this, is not called after the fixture is
    // gone.
    void TearDown() override { WindowActivation::setHandler({}); }

    // A stand-in helper: a shell script under the helper's file name.
    void writeFakeHelper(const QByteArray &script, bool executable = true)
    {
        // The service looks for its helper under helperFileName() in the directory it is given, so
        // this file is what perform() starts.
        QFile file(QDir(_directory.path()).filePath(KeyfeedService::helperFileName()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + script);
        file.close();
        // Leaving out ExeOwner makes the file impossible to start, which is the case
        // HelperThatIsNotExecutableIsAStartFailure relies on.
        file.setPermissions(executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                       : QFile::ReadOwner | QFile::WriteOwner);
    }

    // Builds a new service on every call, so loop cases share no state. It blocks until the task
    // finishes and returns no value on success, or the failure text otherwise.
    std::optional<QString> perform(const QString &directory, const QString &user, const QString &password)
    {
        KeyfeedService service(directory);
        return QCoro::waitFor(failureOf(service.perform(user, password)));
    }

    QTemporaryDir _directory;
    // Success must leave this at 0, and each failed run adds exactly one.
    int _windowShown = 0;
};

TEST_F(KeyfeedServiceTest, WritesBothValuesAsUtf8LinesAndFinishesOnStatusZero)
{
    const QString captured = _directory.filePath("stdin");
    // The script copies its standard input into the file and then prints a line on standard
    // output. The test expects success, so text on standard output does not count as a failure.
    writeFakeHelper("cat > '" + captured.toUtf8() + "'\necho 'Auto-type completado.'\n");
    const struct
    {
        QString user;
        QString password;
        QByteArray written;
    } cases[] = {
        {"alice", "s3cret", "alice\ns3cret\n"},
        {"", "", "\n\n"},
        {"josé", "contraseña 🔑",
         QByteArray("jos\xc3\xa9\ncontrase\xc3\xb1"
                    "a \xf0\x9f\x94\x91\n")},
        // Sent as it is: the helper splits it, and the real password is never typed.
        {"first\nsecond", "pw", "first\nsecond\npw\n"},
    };
    for (const auto &c : cases) {
        // An empty optional means the run finished without failure.
        EXPECT_EQ(perform(_directory.path(), c.user, c.password), std::nullopt);
        QFile file(captured);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), c.written);
    }
    EXPECT_EQ(_windowShown, 0);
}

TEST_F(KeyfeedServiceTest, MissingHelperBringsTheWindowBackAndReportsTheStartFailure)
{
    // No helper was written, so starting it fails.
    const auto failure = perform(_directory.path(), "alice", "s3cret");
    ASSERT_TRUE(failure);
    RecordProperty("message", failure->toStdString());
    EXPECT_TRUE(failure->startsWith("Exception: No se pudo iniciar el programa ayudante de Auto-Type: "))
        << failure->toStdString();
    // Checks that some start-error detail follows the prefix, not just the prefix alone.
    EXPECT_GT(failure->size(),
              QString("Exception: No se pudo iniciar el programa ayudante de Auto-Type: ").size());
    // The password must not leak into the error message.
    EXPECT_FALSE(failure->contains("s3cret"));
    EXPECT_EQ(_windowShown, 1);
}

TEST_F(KeyfeedServiceTest, HelperThatIsNotExecutableIsAStartFailure)
{
    writeFakeHelper("exit 0\n", false);
    const auto failure = perform(_directory.path(), "alice", "s3cret");
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->startsWith("Exception: No se pudo iniciar el programa ayudante de Auto-Type: "));
    EXPECT_EQ(_windowShown, 1);
}

// The real helper, with no X display to type into, fails at its first key.
TEST_F(KeyfeedServiceTest, RealHelperWithoutADisplayReportsItsStandardError)
{
    // Points DISPLAY at a display number that no X server serves, so the real helper cannot
    // connect.
    qputenv("DISPLAY", ":424242");
    const auto failure = perform(QFileInfo(QStringLiteral(KEYFEED_PATH)).absolutePath(), "alice", "s3cret");
    ASSERT_TRUE(failure);
    // The helper's standard error follows the prefix, with its trailing newline trimmed.
    EXPECT_EQ(*failure, "Exception: Error de Auto-Type: keyfeed: cannot open the X display \":424242\"");
    EXPECT_EQ(_windowShown, 1);
}

TEST_F(KeyfeedServiceTest, NonZeroStatusReportsTheTrimmedStandardError)
{
    // Leading and trailing whitespace is trimmed, but inner newlines are kept. Exiting with no
    // error text, or being killed by a signal, leaves an empty detail. Bytes that are not valid
    // UTF-8 replace the whole message.
    const struct
    {
        QByteArray script;
        QString expected;
    } cases[] = {
        {"cat >/dev/null\nprintf '  \\n runtime failure: no keyboard\\nsecond line \\n\\n' >&2\nexit 3\n",
         "Exception: Error de Auto-Type: runtime failure: no keyboard\nsecond line"},
        {"cat >/dev/null\nexit 1\n", "Exception: Error de Auto-Type: "},
        {"cat >/dev/null\nkill -KILL $$\n", "Exception: Error de Auto-Type: "},
        {"cat >/dev/null\nprintf 'bad \\377 bytes' >&2\nexit 1\n",
         "Exception: Invalid UTF-8 in the standard error of the Auto-Type helper"},
    };
    int expectedShown = 0;
    for (const auto &c : cases) {
        // Each case overwrites the same helper file before running it.
        writeFakeHelper(c.script);
        EXPECT_EQ(perform(_directory.path(), "alice", "s3cret"), c.expected) << c.script.toStdString();
        // Every case fails, so the window count grows by exactly one per case.
        EXPECT_EQ(_windowShown, ++expectedShown);
    }
}

} // namespace
