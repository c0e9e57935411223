// Auto-type from the entry details dialog on a real X server with openbox (run inside
// tests/support/with-xvfb-openbox): the app's window sits on top of a target window, the
// dialog's keyboard button runs the real keyfeed from the app's directory, and the
// target receives the entry's user name and password. When the helper fails, the app's
// window comes back from being minimised and shows the helper's error.

#include "l10n/app_localizations.h"
#include "password_details_dialog.h"
#include "platform/window_activation_widget.h"
#include "target_window.h"
#include "ui/snack_bar.h"

#include <QApplication>
#include <QJsonArray>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

class AutoTypeDialogTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir _directory;
    std::unique_ptr<TargetWindow> _target;
    std::unique_ptr<QWidget> _window;

    static DatabaseHelper::Record entry()
    {
        return {{"id", qint64(1)},
                {"site", "Example"},
                {"username", "Frank.O"},
                {"password", "Dialog#Pass9"},
                {"notes", ""},
                {"url", ""},
                {"created_at", "2024-03-05T07:09:00.000Z"},
                {"updated_at", "2024-03-06T10:00:00.000Z"}};
    }

    QWidget *appWindow() const { return _window.get(); }

    QString snackText() const
    {
        SnackBar *bar = SnackBar::current(_window.get());
        return bar ? bar->text() : QString();
    }

    // The target first, then the app's window with the details dialog over it.
    void clickAutoType()
    {
        auto *dialog = new PasswordDetailsDialog(entry(), _window.get());
        dialog->open();
        const bool ready = waitUntil([&] { return dialog->isActiveWindow() && !_target->active(); });
        QVERIFY2(ready,
                 qPrintable(QStringLiteral("dialog active %1, target active %2, app active window %3")
                                .arg(dialog->isActiveWindow())
                                .arg(_target->active())
                                .arg(QApplication::activeWindow() ? QApplication::activeWindow()->objectName()
                                                                  : QStringLiteral("none"))));
        auto *button = dialog->findChild<QToolButton *>("autoTypeButton");
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(_directory.isValid());
        _target = std::make_unique<TargetWindow>(_directory.path(), "target");
        QVERIFY(waitUntil([&] { return _target->active(); }));
        _window = std::make_unique<QWidget>();
        _window->setWindowTitle("Kelmora");
        _window->resize(600, 400);
        _window->show();
        installWindowActivation(appWindow());
        appWindow()->activateWindow();
    }

    void cleanup()
    {
        _window.reset();
        _target.reset();
    }

    void typesTheEntryIntoThePreviouslyActiveWindow()
    {
        clickAutoType();
        QVERIFY(waitUntil([&] { return !_target->state().value("enterIn").toArray().isEmpty(); }));
        const QJsonObject state = _target->state();
        QVERIFY(state.value("active").toBool());
        QCOMPARE(state.value("user").toString(), QString("Frank.O"));
        QCOMPARE(state.value("password").toString(), QString("Dialog#Pass9"));
        QCOMPARE(state.value("enterIn").toArray(), QJsonArray{"password"});
        // Success: no message, and the focus stays in the target.
        QTest::qWait(300);
        QCOMPARE(snackText(), QString());
        QVERIFY(!appWindow()->isActiveWindow());
    }

    void failingHelperBringsTheMinimisedWindowBackWithItsError()
    {
        // keyfeed inherits the app's environment: with no X display to reach it fails at
        // its first key, after reading both lines.
        const QByteArray display = qgetenv("DISPLAY");
        qputenv("DISPLAY", ":424242");
        clickAutoType();
        qputenv("DISPLAY", display);
        appWindow()->showMinimized();
        QTRY_VERIFY_WITH_TIMEOUT(!snackText().isEmpty(), 10000);
        QCOMPARE(snackText(),
                 QString("Error de Auto-Type: Exception: Error de Auto-Type: keyfeed: cannot open the X "
                         "display \":424242\""));
        QVERIFY(!appWindow()->isMinimized());
        QTRY_VERIFY_WITH_TIMEOUT(appWindow()->isActiveWindow(), 5000);
        QCOMPARE(_target->state().value("user").toString(), QString());
    }
};

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    QStandardPaths::setTestModeEnabled(true);
    // A real X server: the target window and keyfeed's keys live there.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelmora"));
    QCoreApplication::setOrganizationName(QStringLiteral("Kelmora"));
    AppLocalizations::install(nullptr, AppLocalizations::forSystemLanguages({QStringLiteral("en")}));
    AutoTypeDialogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "auto_type_dialog_test.moc"
