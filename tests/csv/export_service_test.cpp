// ExportService over a real vault database: the file's text, the round trip through the
// import, the written file (atomic, owner-only), the save dialog, the password check.
#include "app_exception.h"
#include "crypto_service.h"
#include "csv/await_task.h"
#include "csv/fake_file_dialogs.h"
#include "database/database_test_support.h"
#include "export_service.h"
#include "import_service.h"
#include "l10n/app_localizations.h"
#include "preference_keys.h"
#include "preference_store.h"

#include <QFile>
#include <QFileInfo>

namespace {
// The export's first row; an empty vault exports this text alone, with no line break after it.
const QString kHeader = QStringLiteral("site,url,username,password,notes,category");

// Builds the map that addPassword takes; url and notes default to empty, and categoryId defaults
// to a null QVariant, meaning no category.
QVariantMap entry(const QString &site, const QString &user, const QString &password, const QString &url = {},
                  const QString &notes = {}, const QVariant &categoryId = {})
{
    return {{"site", site}, {"username", user}, {"password", password},
            {"url", url},   {"notes", notes},   {"category_id", categoryId}};
}

// Returns the file's bytes; when opening fails the expectation reports the path and error, and an
// empty array comes back.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly))
        << path.toStdString() << " " << file.errorString().toStdString();
    return file.readAll();
}

// The fixture derives from DatabaseTest, which supplies helper, key, dir and rawExec.
class ExportServiceTest : public DatabaseTest
{
protected:
    // Runs createCsvExport over the fixture's database and key and waits for the resulting text.
    QString exportText()
    {
        ExportService service(*helper);
        return await(service.createCsvExport(key));
    }
};

TEST_F(ExportServiceTest, EmptyVaultGivesTheHeaderAlone)
{
    EXPECT_EQ(exportText(), kHeader);
}

// Rows come in insertion order, not sorted by site. Fields holding commas, quotes or newlines are
// quoted with their quotes doubled, an entry whose category was deleted gets an empty category
// field, and a deleted entry is left out.
TEST_F(ExportServiceTest, RowsInDatabaseOrderQuotedOnlyWhereNeeded)
{
    const qint64 work = await(helper->addCategory(QStringLiteral("Work"), key));
    const qint64 gone = await(helper->addCategory(QStringLiteral("Old"), key));
    (void)await(helper->addPassword(entry("b site", "u1", "p,1", "https://b", "", work), key));
    (void)await(helper->addPassword(entry("a site", "u2", "say \"hi\"", "", "line1\nline2", gone), key));
    (void)await(helper->addPassword(entry("c", "", "", "", "", {}), key));
    (void)await(helper->deleteCategory(gone));
    const qint64 deleted = await(helper->addPassword(entry("deleted", "x", "y"), key));
    (void)await(helper->deletePassword(deleted));

    EXPECT_EQ(exportText(), kHeader + "\r\n"
                                      "b site,https://b,u1,\"p,1\",,Work\r\n"
                                      "a site,,u2,\"say \"\"hi\"\"\",\"line1\nline2\",\r\n"
                                      "c,,,,,");
}

// Null url and notes become empty fields, and a password that cannot be decrypted is exported as a
// fixed error text in its place instead of failing the whole export.
TEST_F(ExportServiceTest, MissingAndUndecryptableFields)
{
    (void)await(helper->addPassword(entry("synced", "u", "p", "will be null", "will be null"), key));
    (void)await(helper->addPassword(entry("broken", "u", "p"), key));
    // Ids 1 and 2 are the two entries just added to the fresh database.
    rawExec("UPDATE passwords SET url = NULL, notes = NULL WHERE id = 1");
    rawExec("UPDATE passwords SET password = 'AAAA:BBBB:CCCC' WHERE id = 2");
    EXPECT_EQ(exportText(), kHeader + "\r\nsynced,,u,p,,\r\nbroken,,u,"
                                      "Error: no se pudo descifrar,,");
}

// Exports a vault, writes the file, imports it into a second database and checks that the values
// survive, including CR, LF, quotes, commas, accents, an emoji and the link to a category.
TEST_F(ExportServiceTest, ExportReadsBackUnchangedThroughTheImport)
{
    const qint64 work = await(helper->addCategory(QStringLiteral("Work"), key));
    const QList<QVariantMap> entries{
        entry("Bank", "me", "p,a\"ss\nw\rord", "https://bank.example", "multi\nline, \"notes\"", work),
        entry("Mail", "m\u00e9", "\U0001F511;x", "", "", {}),
        entry("Spaces", " lead", "trail ", "", "", {}),
    };
    for (const QVariantMap &e : entries)
        (void)await(helper->addPassword(e, key));
    const QString file = dir.filePath(QStringLiteral("out/kelmora_export.csv"));
    // The folder is created first, because writing to a path in a missing folder fails.
    QDir().mkpath(QFileInfo(file).absolutePath());
    await(ExportService::writeCsvFile(file, exportText()));

    DatabaseHelper other(dir.filePath(QStringLiteral("other/passwords.db")));
    const auto l10n = lookupAppLocalizations(QStringLiteral("en"));
    CsvImportService importer(other);
    const ImportResult r = await(importer.importPasswordsFromCsv(file, key, *l10n));
    // All three rows were read and imported without any messages.
    EXPECT_EQ(r.totalRows, 3);
    EXPECT_EQ(r.importedCount, 3);
    EXPECT_TRUE(r.messages.isEmpty());

    auto vault = await(other.loadDecryptedVault(key));
    ASSERT_EQ(vault.passwords.size(), 3);
    ASSERT_EQ(vault.categories.size(), 1);
    QHash<QString, QVariantMap> bySite;
    for (const auto &e : vault.passwords)
        bySite.insert(e.value("site").toString(), e);
    EXPECT_EQ(bySite["Bank"].value("password").toString(), "p,a\"ss\nw\rord");
    EXPECT_EQ(bySite["Bank"].value("notes").toString(), "multi\nline, \"notes\"");
    EXPECT_EQ(bySite["Bank"].value("url").toString(), "https://bank.example");
    // The category is recreated by name in the other database, so the entry's id is compared with
    // that database's category id.
    EXPECT_EQ(bySite["Bank"].value("category_id"), vault.categories[0].value("id"));
    EXPECT_EQ(vault.categories[0].value("name").toString(), "Work");
    EXPECT_EQ(bySite["Mail"].value("username").toString(), "m\u00e9");
    EXPECT_EQ(bySite["Mail"].value("password").toString(), "\U0001F511;x");
    // The import trims every field, as documented for the format.
    EXPECT_EQ(bySite["Spaces"].value("username").toString(), "lead");
    EXPECT_EQ(bySite["Spaces"].value("password").toString(), "trail");
}

// Writes over an existing file that others could read and checks the UTF-8 contents, mode 0600 and
// that no other file is left in the folder; then a newly created file also gets 0600.
TEST_F(ExportServiceTest, FileIsUtf8WithoutBomOwnerOnlyAndReplacesAtomically)
{
    const QString file = dir.filePath(QStringLiteral("export.csv"));
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older, longer file that was readable by everyone");
        old.close();
        ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadGroup | QFileDevice::ReadOther));
    }
    await(ExportService::writeCsvFile(file, QStringLiteral("site\r\nsésame")));
    // "é" is written as the two bytes C3 A9, and the file begins directly with "site", with no
    // byte order mark.
    EXPECT_EQ(readAll(file), QByteArray("site\r\ns\xC3\xA9same"));
    EXPECT_EQ(posixMode(file), 0600u);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"export.csv"});

    const QString fresh = dir.filePath(QStringLiteral("fresh.csv"));
    await(ExportService::writeCsvFile(fresh, kHeader));
    EXPECT_EQ(posixMode(fresh), 0600u);
}

// A path in a folder that does not exist makes the write throw AppException.
TEST_F(ExportServiceTest, UnwritablePlaceFailsPlainly)
{
    EXPECT_THROW(
        await(ExportService::writeCsvFile(dir.filePath(QStringLiteral("no/such/dir/x.csv")), kHeader)),
        AppException);
}

// With saveAnswer unset, the dialog is asked with title, proposed name and extension, and false
// comes back with nothing written; with a path the text is written and true comes back; a path in
// a missing folder throws.
TEST_F(ExportServiceTest, SaveDialogProposesTheNameAndCancelWritesNothing)
{
    FakeFileDialogs dialogs;
    ExportService service(*helper, &dialogs);
    EXPECT_FALSE(await(service.saveCsvFile(kHeader)));
    EXPECT_EQ(dialogs.asked,
              QStringList{QStringLiteral("save Guardar exportación de contraseñas|kelmora_export.csv|csv")});

    dialogs.saveAnswer = dir.filePath(QStringLiteral("chosen.csv"));
    EXPECT_TRUE(await(service.saveCsvFile(kHeader)));
    EXPECT_EQ(readAll(*dialogs.saveAnswer), kHeader.toUtf8());

    dialogs.saveAnswer = dir.filePath(QStringLiteral("missing/chosen.csv"));
    EXPECT_THROW((void)awaitTask(service.saveCsvFile(kHeader)), AppException);
}

// A plain test without the fixture. With nothing stored the check fails, with a salt alone it
// still fails, and with salt and hash it accepts only the exact text whose derived key hashes to
// the stored value.
TEST(ExportMasterPassword, ChecksTheTypedTextAgainstTheStoredHash)
{
    PreferenceStore::resetForTests();
    PreferenceStore *store = QCoro::waitFor(PreferenceStore::instance());
    QCoro::waitFor(store->clear());
    EXPECT_FALSE(QCoro::waitFor(ExportService::checkMasterPassword(QStringLiteral("anything"))));

    CryptoService crypto;
    const QByteArray salt = crypto.generateSalt();
    const SecureBuffer key = CryptoService::deriveKeySync(QStringLiteral(" right horse "), salt);
    QCoro::waitFor(store->setString(PreferenceKeys::masterSalt, QString::fromLatin1(salt.toBase64())));
    EXPECT_FALSE(QCoro::waitFor(ExportService::checkMasterPassword(QStringLiteral(" right horse "))))
        << "a salt without a hash is not enough";
    QCoro::waitFor(store->setString(PreferenceKeys::masterHash,
                                    QString::fromLatin1(CryptoService::hashKeySync(key).toBase64())));

    EXPECT_TRUE(QCoro::waitFor(ExportService::checkMasterPassword(QStringLiteral(" right horse "))));
    // Used exactly as typed: no trimming.
    EXPECT_FALSE(QCoro::waitFor(ExportService::checkMasterPassword(QStringLiteral("right horse"))));
    // Leaves the store empty for the tests that follow.
    QCoro::waitFor(store->clear());
}
} // namespace
