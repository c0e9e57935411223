#include "fingerprint_prompt_dialog.h"
#include "my_app.h"
#include "platform/heap_tuning.h"
#include "platform/window_activation_widget.h"
#include "preference_keys.h"
#include "preference_store.h"
#include "ui/theme.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QLocale>
#include <QMetaObject>
#include <QPointer>

#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace {

// The vault database needs a working SQLite: check it once with an in-memory
// database before anything else depends on it.
bool checkSqlite(QString *error)
{
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        *error = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return false;
    }
    sqlite3_close(db);
    return true;
}

void failStart(const QString &message)
{
    std::fprintf(stderr, "kelmora: %s\n", message.toLocal8Bit().constData());
    // exit() before the event loop runs would be lost: queue it.
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
}

QCoro::Task<> start(std::unique_ptr<MyApp> &root)
{
    bool isSetupComplete = false;
    try {
        PreferenceStore *prefs = co_await PreferenceStore::instance();
        isSetupComplete = prefs->getBool(PreferenceKeys::isSetupComplete).value_or(false);
    } catch (const std::exception &e) {
        failStart(QStringLiteral("cannot open the preference store: ") + QString::fromUtf8(e.what()));
        co_return;
    }
    root = std::make_unique<MyApp>(isSetupComplete, QLocale::system().uiLanguages());
    // Auto-type brings this window back when the helper fails.
    installWindowActivation(root.get());
    root->resize(root->sizeHint());
    root->show();
    root->raise();
    root->activateWindow();
}

} // namespace

int main(int argc, char *argv[])
{
    tuneHeapForLargeBatches();
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Kelmora"));
    QCoreApplication::setApplicationName(QStringLiteral("kelmora"));
    Theme::apply(app);
    // The fingerprint backend verifies; the user sees this prompt meanwhile.
    FingerprintPromptDialog::install();

    QString error;
    if (!checkSqlite(&error)) {
        std::fprintf(stderr, "kelmora: SQLite does not work: %s\n", error.toLocal8Bit().constData());
        return 1;
    }

    std::unique_ptr<MyApp> root;
    auto startup = start(root);
    const int status = app.exec();
    root.reset();
    return status;
}
