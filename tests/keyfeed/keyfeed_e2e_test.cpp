// Auto-type end to end on a real X server (run inside tests/support/with-xvfb-openbox):
// a target window, then a second window on top of it, then the real keyfeed program; the
// target has to receive Tab, the user name, Tab, the password and Enter.

#include "failure_of.h"
#include "keyfeed_service.h"
#include "keyfeed_windows.h"
#include "platform/window_activation.h"
#include "target_window.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// SetUp creates the target and then a second window, so the second window holds the focus. The
// helper then has to move the focus back to the target before typing. expectTyped checks the
// result in both windows. Both windows live in the same temporary directory.
class KeyfeedEndToEnd : public ::testing::Test
{
protected:
    // The target first, then a second window that takes the focus from it.
    void SetUp() override
    {
        ASSERT_TRUE(_directory.isValid());
        _target = std::make_unique<TargetWindow>(_directory.path(), "target");
        // waitUntil only reports whether the condition came true, so the message after it says
        // which step failed.
        ASSERT_TRUE(waitUntil([&] { return _target->active(); })) << "the target window never became active";
        _other = std::make_unique<TargetWindow>(_directory.path(), "other");
        // Both conditions are needed: if the target still had the focus, a later pass could come
        // from keys that never needed the focus switch.
        ASSERT_TRUE(waitUntil([&] { return _other->active() && !_target->active(); }))
            << "the second window never took the focus";
    }

    // The windows are destroyed in the reverse order of their creation.
    void TearDown() override
    {
        _other.reset();
        _target.reset();
    }

    void expectTyped(const QString &user, const QString &password)
    {
        // Enter is the last key the helper sends, so a non-empty enterIn list means the whole
        // sequence has arrived; the wait is given a limit of 5000.
        ASSERT_TRUE(waitUntil([&] { return !_target->state().value("enterIn").toArray().isEmpty(); }, 5000))
            << "no Enter reached the target: "
            << QJsonDocument(_target->state()).toJson(QJsonDocument::Compact).toStdString();
        const QJsonObject state = _target->state();
        EXPECT_TRUE(state.value("active").toBool()) << "focus did not go back to the target";
        // An empty start field means typing began only after the first Tab had moved out of it.
        EXPECT_EQ(state.value("start").toString(), QString())
            << "the first Tab did not leave the start field";
        EXPECT_EQ(state.value("user").toString(), user);
        EXPECT_EQ(state.value("password").toString(), password);
        // Enter must have landed exactly once, and only in the password field.
        EXPECT_EQ(state.value("enterIn").toArray(), QJsonArray{"password"});
        // Between the second Tab and Enter the password field gets the password's keys
        // and nothing else (Shift alone types nothing and is left out).
        QString passwordKeys;
        // Each logged key has the field it reached, the key name and the text it produced.
        for (const QJsonValue &key : state.value("keys").toArray()) {
            const QJsonObject entry = key.toObject();
            if (entry.value("field") == "password" && entry.value("key") != "Shift+Shift")
                passwordKeys += entry.value("text").toString();
        }
        // Enter's text is a carriage return, logged in the password field, so "Pass" is expected
        // as "Pass\r".
        EXPECT_EQ(passwordKeys, password + "\r");
        const QJsonObject other = _other->state();
        // Any text at all in the second window's three fields means keys were typed before the
        // focus switch.
        EXPECT_EQ(other.value("start").toString() + other.value("user").toString() +
                      other.value("password").toString(),
                  QString())
            << "keys went to the second window";
        EXPECT_TRUE(other.value("enterIn").toArray().isEmpty());
    }

    QTemporaryDir _directory;
    std::unique_ptr<TargetWindow> _target;
    std::unique_ptr<TargetWindow> _other;
};

// One stdin input for the helper and what the target should end up holding; name becomes the
// test's parameter name through the lambda below.
struct HelperCase
{
    const char *name;
    QByteArray input;
    QString user;
    QString password;
};

class KeyfeedProgram : public KeyfeedEndToEnd, public ::testing::WithParamInterface<HelperCase>
{
};

TEST_P(KeyfeedProgram, TypesUserTabPasswordEnterIntoThePreviousWindow)
{
    QProcess helper;
    // No arguments are passed: the credentials reach the helper only through stdin.
    helper.start(QStringLiteral(KEYFEED_PATH), {});
    ASSERT_TRUE(helper.waitForStarted());
    helper.write(GetParam().input);
    // Closing stdin gives the helper its end of input, which is what lets it finish a last line
    // that has no line feed.
    helper.closeWriteChannel();
    // QProcess waits are in milliseconds, so the helper has 20 seconds to type everything.
    ASSERT_TRUE(helper.waitForFinished(20000));
    EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
    // Standard error is printed on failure, since it carries the helper's reason.
    EXPECT_EQ(helper.exitCode(), 0) << helper.readAllStandardError().toStdString();
    // Success is reported on stdout with exactly this Spanish line and nothing else.
    EXPECT_EQ(helper.readAllStandardOutput(), QByteArray("Auto-type completado.\n"));
    EXPECT_EQ(helper.readAllStandardError(), QByteArray());
    expectTyped(GetParam().user, GetParam().password);
}

// Space, shifted and unshifted symbols, both quote marks and a backslash all have to be typed as
// themselves.
const QString kSymbols = QStringLiteral("P@ss w0rd!#$%^&*()_+{}|:\"<>?~`-=[]\\;',./");

// CrLfLineEnds drops the "\r" before each line feed. The 70000-byte first line stops the reader,
// so not even "second" is typed. The explicit length 11 keeps the leading NUL byte, and bytes with
// no key leave no text, so the target gets only "ok" and "fine".
INSTANTIATE_TEST_SUITE_P(
    Inputs, KeyfeedProgram,
    ::testing::Values(
        HelperCase{"AsciiWithCapitalsAndSymbols", "Alice.Smith@Example.com\n" + kSymbols.toUtf8() + "\n",
                   "Alice.Smith@Example.com", kSymbols},
        HelperCase{"CrLfLineEnds", "bob\r\nS3cret!\r\n", "bob", "S3cret!"},
        HelperCase{"EmptyPassword", "carol\n\n", "carol", ""}, HelperCase{"EmptyInput", "", "", ""},
        HelperCase{"LastLineWithoutLineFeed", "dave\nPass", "dave", "Pass"},
        HelperCase{"OverLongFirstLineStopsTheReader", QByteArray(70000, 'x') + "\nsecond\n", "", ""},
        HelperCase{"BytesWithoutKeysAreSkipped", QByteArray("\x00\x01\x81\xffok\nfine\n", 11), "ok", "fine"}),
    [](const ::testing::TestParamInfo<HelperCase> &info) { return std::string(info.param.name); });

// The activation handler counts calls instead of showing anything; on success the service must not
// bring the app's window back, so the count must stay 0.
TEST_F(KeyfeedEndToEnd, KeyfeedServiceTypesIntoThePreviousWindowAndLeavesTheFocusThere)
{
    int windowShown = 0;
    WindowActivation::setHandler([&] {
        ++windowShown;
        return true;
    });
    // The service is given the directory that holds the keyfeed program, not the program's own
    // path.
    KeyfeedService service(QFileInfo(QStringLiteral(KEYFEED_PATH)).absolutePath());
    // std::nullopt here means perform finished without throwing.
    EXPECT_EQ(QCoro::waitFor(failureOf(service.perform("Erin", "Pa55 W0rd!"))), std::nullopt);
    expectTyped("Erin", "Pa55 W0rd!");
    EXPECT_EQ(windowShown, 0);
    // Resetting the handler keeps the counting lambda, and its reference to a dead local, away
    // from later tests.
    WindowActivation::setHandler({});
}

// VkKeyScanA on the server's own keymap (Xvfb's default US layout).
TEST(KeyfeedX11Keymap, ScansBytesLikeVkKeyScanAOnTheUsLayout)
{
    // The low byte is the virtual key and bit 0x100 means Shift, so 'A' is 0x141, Shift plus 0x41;
    // -1 means the byte has no key on this layout.
    const struct
    {
        unsigned char byte;
        std::int16_t expected;
    } cases[] = {
        {'a', 0x41},  {'A', 0x141}, {'z', 0x5A},  {'0', 0x30}, {'1', 0x31},  {'!', 0x131}, {'@', 0x132},
        {' ', 0x20},  {'\t', 0x09}, {'\r', 0x0D}, {';', 0xBA}, {':', 0x1BA}, {'~', 0x1C0}, {'\\', 0xDC},
        {'|', 0x1DC}, {0xE9, -1},   {0x81, -1},   {0x00, -1},  {0x01, -1},
    };
    // vkKeyScanA reads the running X server's keymap, which makes this test depend on the display
    // it runs on.
    for (const auto &c : cases)
        EXPECT_EQ(keyfeed::vkKeyScanA(c.byte), c.expected) << "byte " << int(c.byte);
}

} // namespace
