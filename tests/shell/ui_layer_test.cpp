// The UI layer every screen builds on: navigation, awaitable dialogs and sheets,
// snack bars, the busy button, the privacy blur and the pointer-activity filter.
#include "support/qt_widget_test_main.h"
#include "ui/bottom_sheet.h"
#include "ui/busy_button.h"
#include "ui/dialogs.h"
#include "ui/navigator.h"
#include "ui/pointer_activity_filter.h"
#include "ui/privacy_layer.h"
#include "ui/progress_spinner.h"
#include "ui/snack_bar.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace {

struct Root
{
    // Members are initialised in declaration order, so key and window must stay declared above
    // navigator, whose initialiser uses both.
    std::shared_ptr<NavigatorKey> key = std::make_shared<NavigatorKey>();
    QWidget window;
    // Parented to window, so it is deleted with the window when a test's Root goes out of scope.
    Navigator *navigator;

    Root()
        : navigator(new Navigator(key, &window))
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(navigator);
        // Later checks depend on this 640-pixel height: the sheet panel must reach row 639, and
        // the snack bar's bottom must lie below row 320.
        window.resize(480, 640);
    }
};

// Creates a parentless label whose object name equals its text, so tests can hand it to the
// navigator and follow its lifetime through a QPointer.
QWidget *screen(const QString &name)
{
    auto *w = new QLabel(name);
    w->setObjectName(name);
    return w;
}

// Records what an awaited dialog gave back, and whether the screen that opened it
// still existed when the coroutine resumed.
struct Outcome
{
    // Stays empty until the awaiting coroutine resumes, so tests poll has_value() to know that
    // resumption happened.
    std::optional<int> result;
    bool screenAliveOnResume = false;
};

// The QPointer is taken before the co_await so that, on resumption, it tells whether the owner was
// deleted while the dialog was open; the result is written last, after the liveness flag.
QCoro::Task<> awaitDialog(QWidget *owner, QDialog *dialog, Outcome *outcome)
{
    QPointer<QWidget> self(owner);
    const int result = co_await Dialogs::show(dialog);
    outcome->screenAliveOnResume = !self.isNull();
    outcome->result = result;
}

// Same pattern as awaitDialog, for the option sheet hosted over owner; in these tests a dismissal
// without a choice yields -1.
QCoro::Task<> awaitSheet(QWidget *owner, QList<BottomSheetOption> options, Outcome *outcome)
{
    QPointer<QWidget> self(owner);
    const int result = co_await BottomSheet::showOptions(owner, options);
    outcome->screenAliveOnResume = !self.isNull();
    outcome->result = result;
}

// The action buttons get object names matching the data rows "yes" and "no", so a test can find
// the button to click from the row name.
AppDialog *yesNoDialog(QWidget *parent)
{
    auto *dialog = new AppDialog(parent);
    dialog->setTitle(QStringLiteral("Enable? 🔐"));
    dialog->addAction(QStringLiteral("No"), ButtonVariant::Text, QDialog::Rejected)->setObjectName("no");
    dialog->addAction(QStringLiteral("Yes"), ButtonVariant::Filled, QDialog::Accepted)->setObjectName("yes");
    return dialog;
}

} // namespace

// QtTest runs each private slot as a test case; a slot ending in _data supplies the rows for the
// slot of the same name.
class UiLayerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void navigatorStackOperations()
    {
        Root root;
        root.window.show();
        // Constructing a Navigator with a key registers it as that key's current navigator.
        QCOMPARE(root.key->currentNavigator(), root.navigator);

        QPointer<QWidget> a = screen("a");
        QPointer<QWidget> b = screen("b");
        root.navigator->push(a);
        // pop() returns false instead of removing the last remaining screen.
        QVERIFY(!root.navigator->pop()); // the only screen stays
        root.navigator->push(b);
        QCOMPARE(root.navigator->depth(), 2);
        QCOMPARE(root.navigator->currentScreen(), b.data());
        QVERIFY(Navigator::of(b) == root.navigator);

        QVERIFY(root.navigator->pop());
        QCOMPARE(root.navigator->currentScreen(), a.data());
        QVERIFY(!b->isVisible());
        // QTRY_ polls while spinning the event loop, which lets the deferred deletion of b run.
        QTRY_VERIFY(b.isNull()); // deleted on a later turn, not inside pop()

        QPointer<QWidget> c = screen("c");
        // replace() swaps the top screen, so the stack [a] becomes [c] and a is later deleted.
        root.navigator->replace(c);
        QCOMPARE(root.navigator->screens(), QList<QWidget *>{c.data()});
        QTRY_VERIFY(a.isNull());

        // The stack becomes [c, d], and replaceAll() collapses it to [e]; c is the screen whose
        // deletion is then checked.
        root.navigator->push(screen("d"));
        QPointer<QWidget> e = screen("e");
        root.navigator->replaceAll(e);
        QCOMPARE(root.navigator->screens(), QList<QWidget *>{e.data()});
        QTRY_VERIFY(c.isNull());
    }

    // The key does not keep the navigator alive: once the scoped navigator is destroyed, the key
    // reports no navigator.
    void keyIsEmptyOnceTheNavigatorIsGone()
    {
        auto key = std::make_shared<NavigatorKey>();
        QVERIFY(!key->currentNavigator());
        {
            Navigator navigator(key);
            QVERIFY(key->currentNavigator() == &navigator);
        }
        QVERIFY(!key->currentNavigator());
    }

    // Each row maps a press to the expected result code; Escape gives the same Rejected code as
    // the No button.
    void dialogGivesBackTheChosenAction_data()
    {
        QTest::addColumn<QString>("press");
        QTest::addColumn<int>("expected");
        QTest::newRow("yes") << "yes" << int(QDialog::Accepted);
        QTest::newRow("no") << "no" << int(QDialog::Rejected);
        QTest::newRow("escape") << "escape" << int(QDialog::Rejected);
    }

    void dialogGivesBackTheChosenAction()
    {
        QFETCH(QString, press);
        QFETCH(int, expected);
        Root root;
        root.window.show();
        QWidget *s = screen("s");
        root.navigator->push(s);
        auto *dialog = yesNoDialog(s);
        QPointer<AppDialog> guard(dialog);
        Outcome outcome;
        // The coroutine runs up to its co_await and returns here with the dialog open, which is
        // why the result is still empty below.
        awaitDialog(s, dialog, &outcome);
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->isModal()); // window-modal through open(), no nested loop
        QVERIFY(!outcome.result);
        if (press == "escape")
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog->findChild<QPushButton *>(press), Qt::LeftButton);
        QTRY_VERIFY(outcome.result.has_value());
        QCOMPARE(*outcome.result, expected);
        QTRY_VERIFY(guard.isNull()); // the helper disposes of the dialog
    }

    // Three awaits are pending at once: a dialog, a second dialog parented to the first, and an
    // option sheet, all owned by screen s.
    void replaceAllClosesDialogsAndSheetsAndResumesAfterTheScreenIsGone()
    {
        Root root;
        root.window.show();
        QPointer<QWidget> s = screen("s");
        root.navigator->push(s);

        Outcome outer, inner, sheet;
        auto *first = yesNoDialog(s);
        awaitDialog(s, first, &outer);
        auto *nested = yesNoDialog(first);
        awaitDialog(s, nested, &inner);
        // The third field of each option is left empty here; the bottomSheetOptions test fills it
        // for the first option.
        awaitSheet(s, {{Icons::Key, "Password", {}}, {Icons::Folder, "Category", {}}}, &sheet);
        QVERIFY(first->isVisible() && nested->isVisible());
        QVERIFY(root.window.findChild<BottomSheet *>()->isVisible());

        // As in the app, the replacement comes from an event handler (the lock timer).
        QTimer::singleShot(0, root.navigator, [&root] { root.navigator->replaceAll(screen("lock")); });

        // Every pending await resumes with its dismissal value: Rejected for dialogs and -1 for
        // the sheet.
        QTRY_VERIFY(outer.result && inner.result && sheet.result);
        QCOMPARE(*outer.result, int(QDialog::Rejected));
        QCOMPARE(*inner.result, int(QDialog::Rejected));
        QCOMPARE(*sheet.result, -1);
        // Removals of the same turn happen before the awaiting code resumes, so its
        // "is my screen still there" check is honest.
        QVERIFY(!outer.screenAliveOnResume);
        QVERIFY(!inner.screenAliveOnResume);
        QVERIFY(!sheet.screenAliveOnResume);
        // Passes either when no dialog is left or when the first dialog found is hidden, allowing
        // for dialogs whose deletion is still pending.
        QVERIFY(root.window.findChildren<QDialog *>().isEmpty() ||
                !root.window.findChild<QDialog *>()->isVisible());
    }

    // Option indices are zero-based, so "option1" is the second option; a scrim click and Escape
    // both give -1.
    void bottomSheetOptions_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("expected");
        QTest::newRow("second option") << "option1" << 1;
        QTest::newRow("scrim") << "scrim" << -1;
        QTest::newRow("escape") << "escape" << -1;
    }

    void bottomSheetOptions()
    {
        QFETCH(QString, action);
        QFETCH(int, expected);
        Root root;
        root.window.show();
        // Waits for the window to be exposed so the geometry checks and the mouse clicks use real
        // layout positions.
        QVERIFY(QTest::qWaitForWindowExposed(&root.window));
        QWidget *s = screen("s");
        root.navigator->push(s);
        Outcome outcome;
        awaitSheet(s, {{Icons::Key, "Password", "A new entry"}, {Icons::Folder, "Category", {}}}, &outcome);
        auto *sheet = root.window.findChild<BottomSheet *>();
        QVERIFY(sheet && sheet->isVisible());
        QVERIFY(sheet->panel()->geometry().bottom() >= root.window.height() - 1); // at the bottom edge
        if (action == "option1")
            QTest::mouseClick(sheet->findChild<QPushButton *>("sheetOption1"), Qt::LeftButton);
        else if (action == "scrim")
            QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(10, 10));
        else
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : sheet,
                            Qt::Key_Escape);
        QTRY_VERIFY(outcome.result.has_value());
        QCOMPARE(*outcome.result, expected);
        // Unlike the replaceAll case, the screen survives a plain choice or dismissal.
        QVERIFY(outcome.screenAliveOnResume);
    }

    void snackBarShowsInTheMainWindowAndGoes()
    {
        Root root;
        root.window.show();
        QWidget *s = screen("s");
        root.navigator->push(s);
        auto *dialog = yesNoDialog(s);
        dialog->show();

        // Shown from a dialog, hosted by the main window beneath it.
        SnackBar *bar = SnackBar::show(dialog, QStringLiteral("Biometric unlock enabled! ✅"),
                                       SnackBarStyle::Success, std::chrono::milliseconds(200));
        QCOMPARE(bar->parentWidget(), &root.window);
        QCOMPARE(SnackBar::current(s)->text(), QStringLiteral("Biometric unlock enabled! ✅"));
        QCOMPARE(bar->snackStyle(), SnackBarStyle::Success);
        QVERIFY(bar->geometry().bottom() > root.window.height() / 2);

        // A new message replaces the one on show.
        SnackBar::show(s, QStringLiteral("Passwords do not match. ❌"), SnackBarStyle::Default,
                       std::chrono::milliseconds(200));
        QCOMPARE(SnackBar::current(s)->text(), QStringLiteral("Passwords do not match. ❌"));
        // QTRY_ is used because the replaced bar may be removed only on a later event-loop turn;
        // exactly one direct child must remain.
        QTRY_COMPARE(root.window.findChildren<SnackBar *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
        // With a 200 ms duration the bar goes away well within QTRY_'s polling timeout, after
        // which current() returns null.
        QTRY_VERIFY(SnackBar::current(s) == nullptr);
        QCOMPARE(SnackBar::kDefaultDuration, std::chrono::milliseconds(4000));
    }

    void busyButtonShowsATurningIndicator()
    {
        BusyButton button(QStringLiteral("Save and Continue"));
        button.resize(240, 40);
        button.show();
        button.setBusy(true);
        QVERIFY(!button.isEnabled());
        // The label is cleared while busy and must come back unchanged afterwards.
        QVERIFY(button.text().isEmpty());
        auto *spinner = button.findChild<ProgressSpinner *>();
        QVERIFY(spinner->isVisible());
        QVERIFY(spinner->isAnimating());
        button.setBusy(false);
        QVERIFY(button.isEnabled());
        QCOMPARE(button.text(), QStringLiteral("Save and Continue"));
        QVERIFY(!spinner->isVisible());
    }

    void gaussianBlurMatchesTheNormalDistribution()
    {
        // A black/white step edge blurred with sigma s follows 255 * Phi(x / s).
        const int width = 200;
        // Columns 0–99 are black and 100–199 white, over 8 rows; row 4 is sampled later.
        QImage step(width, 8, QImage::Format_ARGB32_Premultiplied);
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < 8; ++y)
                step.setPixel(x, y, x < width / 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        const qreal sigma = 15;
        const QImage blurred = gaussianBlur(step, sigma);
        // The nearest sample columns are 60 px from the image border, which is 4 sigma, so the
        // border handling barely reaches them.
        for (int x : {60, 85, 95, 100, 105, 115, 140}) {
            // The edge lies between columns 99 and 100, at 99.5, so x=115 gives a distance of
            // 15.5.
            const double distance = x - (width / 2 - 0.5);
            // Phi(d/s) equals 0.5·erfc(-d/(s·√2)); x=100 gives d=0.5 and about 130.9, and x=115
            // gives Phi(1.033), about 216.5.
            const double expected = 255.0 * 0.5 * std::erfc(-distance / (sigma * std::sqrt(2.0)));
            // A tolerance of 6 levels out of 255 is allowed.
            QVERIFY2(std::abs(qRed(blurred.pixel(x, 4)) - expected) <= 6,
                     qPrintable(QStringLiteral("x=%1 got %2 expected %3")
                                    .arg(x)
                                    .arg(qRed(blurred.pixel(x, 4)))
                                    .arg(expected)));
        }
        // Edges repeat the border: a flat image stays flat.
        QImage flat(50, 50, QImage::Format_ARGB32_Premultiplied);
        flat.fill(qRgb(10, 120, 200));
        // The corner pixel is checked because it is where the blur's border handling matters most.
        QCOMPARE(gaussianBlur(flat, sigma).pixel(0, 0), qRgb(10, 120, 200));
    }

    void pointerActivityIsPressesAndDragsOnly()
    {
        int reports = 0;
        // The callback only counts reports, so each assertion compares the total number of reports
        // so far.
        PointerActivityFilter filter([&reports] { ++reports; });
        QWidget window;
        auto *label =
            new QLabel(QStringLiteral("text"), &window); // ignores presses: they travel to the window
        label->setGeometry(10, 10, 100, 30);
        window.resize(200, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QTest::mousePress(label, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(reports, 1); // once, though delivered to the label and the window
        // A move with the left button held counts as a drag.
        QMouseEvent drag(QEvent::MouseMove, QPointF(20, 20), label->mapToGlobal(QPointF(20, 20)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        drag.setTimestamp(100000); // as real events, which carry their time
        QApplication::sendEvent(label, &drag);
        QCOMPARE(reports, 2);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(20, 20), label->mapToGlobal(QPointF(20, 20)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        release.setTimestamp(100001);
        QApplication::sendEvent(label, &release);
        // A move with no button held is hover, which must not be reported; neither must the
        // release, key click or wheel that follow.
        QMouseEvent move(QEvent::MouseMove, QPointF(30, 30), label->mapToGlobal(QPointF(30, 30)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        move.setTimestamp(100002);
        QApplication::sendEvent(label, &move);
        QTest::keyClick(&window, Qt::Key_A);
        QWheelEvent wheel(QPointF(5, 5), label->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(label, &wheel);
        // Still 2: none of the release, hover move, key click or wheel added a report.
        QCOMPARE(reports, 2);
    }
};

KELMORA_WIDGET_TEST_MAIN(UiLayerTest)
#include "ui_layer_test.moc"
