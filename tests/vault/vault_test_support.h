#pragma once

// Shared set-up of the vault screen tests: a private HOME (so the real database file and
// preference store land in a temporary directory), the English catalogue, the theme,
// a random vault key, and small helpers that seed the real database.

#include "database_helper.h"
#include "l10n/app_localizations.h"
#include "preference_store.h"
#include "secure_buffer.h"
#include "secure_random.h"
#include "ui/navigator.h"
#include "ui/snack_bar.h"
#include "ui/theme.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDialog>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

namespace VaultTest {

// Points HOME and the XDG folders at a fresh temporary directory. Call before the
// QApplication exists; the directory lives for the whole process.
inline void isolateHome()
{
    static QTemporaryDir home;
    const QByteArray path = QFile::encodeName(home.path());
    qputenv("HOME", path);
    qputenv("XDG_DATA_HOME", path + "/data");
    qputenv("XDG_CONFIG_HOME", path + "/config");
    qputenv("XDG_CACHE_HOME", path + "/cache");
    qputenv("XDG_RUNTIME_DIR", path);
    QStandardPaths::setTestModeEnabled(true);
}

inline void installCatalogue(const QString &language = QStringLiteral("en"))
{
    std::shared_ptr<const AppLocalizations> catalogue = AppLocalizations::forSystemLanguages({language});
    AppLocalizations::install(nullptr, std::move(catalogue));
}

inline const AppLocalizations &l10n()
{
    return AppLocalizations::of(qApp);
}

inline VaultKey randomKey()
{
    auto key = std::make_shared<SecureBuffer>(32);
    const QByteArray bytes = SecureRandom::bytes(32);
    std::copy(bytes.begin(), bytes.end(), key->data());
    return key;
}

// Empties the vault and the preferences between tests.
inline void resetVault()
{
    QCoro::waitFor(DatabaseHelper::instance().closeAndDeleteDatabase());
    PreferenceStore *preferences = QCoro::waitFor(PreferenceStore::instance());
    QCoro::waitFor(preferences->clear());
}

inline qint64 addEntry(const VaultKey &key, const QString &site, const QString &username,
                       const QString &password = QStringLiteral("pw"),
                       const QVariant &categoryId = QVariant(), const QString &notes = QString(),
                       const QString &url = QString())
{
    DatabaseHelper::Record input{
        {QStringLiteral("site"), site},         {QStringLiteral("username"), username},
        {QStringLiteral("password"), password}, {QStringLiteral("notes"), notes},
        {QStringLiteral("url"), url},           {QStringLiteral("category_id"), categoryId}};
    return QCoro::waitFor(DatabaseHelper::instance().addPassword(input, key));
}

inline qint64 addCategory(const VaultKey &key, const QString &name)
{
    return QCoro::waitFor(DatabaseHelper::instance().addCategory(name, key));
}

inline DatabaseHelper::RecordList liveEntries(const VaultKey &key)
{
    return QCoro::waitFor(DatabaseHelper::instance().loadDecryptedVault(key)).passwords;
}

// A navigator in a window of a fixed size, as the root window would hold it.
struct Window
{
    Window()
        : navigator(new Navigator(std::make_shared<NavigatorKey>()))
    {
        navigator->resize(900, 700);
        navigator->QWidget::show(); // Navigator::show(QWidget *) hides it
    }
    ~Window() { delete navigator; }
    Navigator *navigator;
};

inline QString snackText(QWidget *context)
{
    SnackBar *bar = SnackBar::current(context);
    return bar ? bar->text() : QString();
}

// The visible top-level dialog of a class, if any.
template <typename T> T *openDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<T *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace VaultTest

// main() of each vault test: isolated HOME, offscreen app, theme and catalogue.
#define VAULT_TEST_MAIN(TestClass)                                                                           \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        VaultTest::isolateHome();                                                                            \
        QApplication app(argc, argv);                                                                        \
        QCoreApplication::setApplicationName(QStringLiteral("kelmora"));                                     \
        QCoreApplication::setOrganizationName(QStringLiteral("Kelmora"));                                    \
        Theme::apply(app);                                                                                   \
        VaultTest::installCatalogue();                                                                       \
        TestClass test;                                                                                      \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
