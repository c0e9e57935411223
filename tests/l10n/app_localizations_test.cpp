/*
 * Tests the generated message catalogues and how a catalogue is chosen and found at run time.
 * Template rows run one message call against one locale's catalogue and compare the whole text,
 * covering plural choice, argument insertion and exact fixed texts. The loader tests feed locale
 * tags through the delegate, the language-code normaliser and the error text. The language-choice
 * tests cover how the root window picks a language from the system list and installs Qt's own
 * translations. The of() tests install catalogues on QObject trees and check that lookup walks up
 * to the nearest installed ancestor, falls back to an app-wide catalogue, and aborts when there is
 * none.
 */
#include "l10n/app_localizations.h"

#include <QCoreApplication>
#include <QLocale>
#include <QObject>
#include <QTranslator>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The caller owns the returned catalogue, so each use frees it at the end of its statement; an
// unsupported tag throws UnsupportedLocaleError rather than returning null.
std::unique_ptr<AppLocalizations> load(const char *locale)
{
    return lookupAppLocalizations(QString::fromLatin1(locale));
}

// --- Templates --------------------------------------------------------------------------------

struct Example
{
    const char *locale;
    // Picks one message and its arguments, so one parameterised test can cover messages with
    // different signatures.
    std::function<QString(const AppLocalizations &)> call;
    QString expected;
};

class TemplateExamples : public ::testing::TestWithParam<Example>
{
};

TEST_P(TemplateExamples, buildTheExpectedText)
{
    const Example &example = GetParam();
    // The temporary unique_ptr from load() lives until the end of this full expression, so the
    // reference passed to call stays valid while the string is built.
    EXPECT_EQ(example.call(*load(example.locale)), example.expected);
}

using L = const AppLocalizations &;

// The count that drives the plural is the argument named in the template, not the first one. For
// example, French importSuccessSummary(2, 1) keeps "mot de passe" singular because the total of 1
// chooses the =1 case, even though 2 were imported. English homePasswordsSubtitle(0, 1) is
// singular for the same reason.
INSTANTIATE_TEST_SUITE_P(
    Plurals, TemplateExamples,
    ::testing::Values(
        Example{"en", [](L l) { return l.homePasswordsSubtitle(3, 10); }, "3 of 10 passwords"},
        Example{"en", [](L l) { return l.homePasswordsSubtitle(0, 1); }, "0 of 1 password"},
        Example{"en", [](L l) { return l.homePasswordsSubtitle(0, 0); }, "0 of 0 passwords"},
        Example{"en", [](L l) { return l.importSuccessSummary(1, 1); },
                "1 of 1 password successfully imported. ✅"},
        Example{"en", [](L l) { return l.settingsAutoLockSubtitleAfter(1); }, "After 1 minute ⏱️"},
        Example{"en", [](L l) { return l.settingsAutoLockSubtitleAfter(10); }, "After 10 minutes ⏱️"},
        // English has no =0 case here and 0 is "other" in English.
        Example{"en", [](L l) { return l.settingsAutoLockSubtitleAfter(0); }, "After 0 minutes ⏱️"},
        Example{"fr", [](L l) { return l.importSuccessSummary(2, 1); },
                "2 mot de passe sur 1 importés avec succès."},
        // French and Portuguese put 0 in category "one", which picks the =1 case.
        Example{"fr", [](L l) { return l.settingsAutoLockSubtitleAfter(0); }, "Après 1 minute ⏱️"},
        Example{"pt", [](L l) { return l.settingsAutoLockSubtitleAfter(0); }, "Após 1 minuto ⏱️"},
        Example{"de", [](L l) { return l.settingsAutoLockSubtitleAfter(0); }, "Nach 0 Minuten ⏱️"},
        Example{"es", [](L l) { return l.settingsAutoLockSubtitleAfter(0); }, "Después de 0 minutos ⏱️"},
        // An =0 case wins over the category, in French too.
        Example{"fr", [](L l) { return l.homePasswordsSubtitle(0, 0); }, "0 sur 0 mot de passe"},
        Example{"fr", [](L l) { return l.homePasswordsSubtitle(2, 2); }, "2 sur 2 mots de passe"},
        Example{"ja", [](L l) { return l.homePasswordsSubtitle(3, 10); }, "10件のパスワード のうち 3件"},
        Example{"ja", [](L l) { return l.settingsAutoLockSubtitleAfter(5); }, "5分後 ⏱️"},
        Example{"ja", [](L l) { return l.importSuccessSummary(4, 7); },
                "7件のパスワードのうち4件が正常にインポートされました。"},
        Example{"de", [](L l) { return l.importSuccessSummary(1, 1); },
                "1 von 1 Passwort erfolgreich importiert."}));

// Checks that each argument appears verbatim. German 1234567 stays "1234567", not "1.234.567".
// Braces, quotes and backslashes in a string argument are copied, not parsed as template syntax,
// and surrounding spaces are kept.
INSTANTIATE_TEST_SUITE_P(
    Arguments, TemplateExamples,
    ::testing::Values(
        // Plain digits, never grouped, whatever the language's number format.
        Example{"en", [](L l) { return l.importErrorRowSkippedFormat(12345); },
                "Row 12345: Skipped due to incorrect format or missing columns. ⚠️"},
        Example{"de", [](L l) { return l.homePasswordsSubtitle(1234, 1234567); },
                "1234 von 1234567 Passwörtern"},
        Example{"fr", [](L l) { return l.importErrorRowSkippedFormat(12345); },
                "Ligne 12345 : Ignorée en raison d'un format incorrect ou de colonnes manquantes. ⚠️"},
        // Arguments are inserted as given and never read for braces.
        Example{"en", [](L l) { return l.errorLoginFailed("{error}"); }, "Login failed: ❌ {error}"},
        Example{"en", [](L l) { return l.confirmDeletionText("{site} {total, plural, other{x}}"); },
                "Are you sure you want to delete the password for {site} {total, plural, other{x}}? This "
                "action cannot be undone. ⚠️"},
        Example{"en", [](L l) { return l.importErrorCannotCreateCategory(7, "O'Brien \"x\" \\n"); },
                "Row 7: Could not create category 'O'Brien \"x\" \\n'. ⚠️"},
        Example{"en", [](L l) { return l.errorGeneric(""); }, "Error: ❌ "},
        Example{"en", [](L l) { return l.importErrorRowDbSave(3, " untrimmed "); },
                "Row 3: Error saving to database: ❌  untrimmed "},
        Example{"ja", [](L l) { return l.importingFromFile("a b.csv"); }, "\"a b.csv\"からインポート中..."},
        Example{"en", [](L l) { return l.restoredDeviceName("PC-01"); }, "Restored Device (PC-01) 📱"}));

// Rows whose exact text matters: spelling, trailing spaces, U+FE0F, literal backslash-n pairs.
INSTANTIATE_TEST_SUITE_P(
    FixedTexts, TemplateExamples,
    ::testing::Values(
        Example{"en", [](L l) { return l.welcomeTitle(); }, "Welcome to\nKelmora \n🔐"},
        Example{"en", [](L l) { return l.settingsButtonTooltip(); },
                QString::fromUtf8("Settings \u2699\uFE0F")},
        Example{"en", [](L l) { return l.deleteText(); }, QString::fromUtf8("Delete \U0001F5D1\uFE0F")},
        Example{"en", [](L l) { return l.missingConfigData(); },
                "An error has ocurred, please restart the aplication ❌"},
        Example{"en", [](L l) { return l.fiveMinute(); }, "5 Minute"},
        Example{"en", [](L l) { return l.goBackButton(); }, "<— Go back"},
        Example{"en", [](L l) { return l.importCsvFormatInstructions(); },
                "The file must have a header with the following column names:\\n• site (required)\\n• "
                "username (required)\\n• password (required)\\n• url (optional)\\n• notes (optional)\\n• "
                "category (optional)"},
        Example{"en", [](L l) { return l.deleteCategoryDialogContent("Work"); },
                "Are you sure you want to delete the category \"Work\"? Associated passwords will be left "
                "uncategorized. ❌"},
        Example{"en", [](L l) { return l.restoreScreenDescription(); },
                "Enter your API token and your master password to sync this device. 🔄 "
                "\n " KELMORA_SERVICE_BASE_URL "/"},
        Example{"en", [](L l) { return l.settingsSyncTokenSubtitleNotConfigured(); },
                "Obtain a Token from " KELMORA_SERVICE_BASE_URL},
        Example{"es", [](L l) { return l.dialogCloseVaultContent(); },
                "Esta acción eliminará permanentemente todos los datos de esta bóveda en tu dispositivo "
                "(contraseñas y ajustes).\n\n\nTus datos en la nube no se verán afectados.\n\n¿Estás seguro "
                "de que quieres continuar? ❌"},
        Example{"ja", [](L l) { return l.welcomeTitle(); }, "Kelmoraへ\nようこそ \n🔐"},
        Example{"ja", [](L l) { return l.confirmDeletionText("Mail"); },
                "Mail のパスワードを本当に削除しますか？この操作は元に戻せません。 "
                "⚠️"},
        Example{"ja", [](L l) { return l.deleteCategoryDialogContent("仕事"); },
                "カテゴリ「仕事」を本当に削除しますか？関連するパスワードは未分類になります。 ❌"},
        Example{"ja", [](L l) { return l.errorIncorrectMasterPassword(); },
                "マスターパスワードが正しくありません。 ❌"},
        Example{"ja", [](L l) { return l.dialogIncorrectMasterPassword(); },
                "マスターパスワードが正しくありません。 ❌"},
        Example{"fr", [](L l) { return l.dialogApiTokenLabel(); }, "Jeton"},
        Example{"pt", [](L l) { return l.dialogApiTokenLabel(); }, "Token"},
        Example{"es", [](L l) { return l.welcomeTitle(); }, "Bienvenido a\nKelmora \n🔐"}));

// Runs over every code the catalogue reports, so a new language is checked without adding rows.
// Each check ties one text to another text or to a fixed shape that every translation must share.
TEST(Catalogue, textsThatTheirNotesTieTogetherHoldInEveryLanguage)
{
    for (const QString &code : AppLocalizations::supportedLanguageCodes()) {
        SCOPED_TRACE(code.toStdString());
        const auto l = lookupAppLocalizations(code);
        EXPECT_EQ(l->localeName(), code);
        EXPECT_EQ(l->settingsManageCategories(), l->manageCategoriesScreenTitle());
        EXPECT_EQ(l->urlText(), "URL");
        EXPECT_TRUE(l->importCsvFormatInstructions().contains(QStringLiteral("\\n• password")));
        // The CSV instructions hold the two characters backslash and n as separators, never a real
        // newline, in every language.
        EXPECT_FALSE(l->importCsvFormatInstructions().contains(u'\n'));
        EXPECT_TRUE(
            l->restoreScreenDescription().endsWith(QStringLiteral(" 🔄 \n " KELMORA_SERVICE_BASE_URL "/")));
        EXPECT_TRUE(l->settingsSyncTokenSubtitleNotConfigured().endsWith(
            QStringLiteral(" " KELMORA_SERVICE_BASE_URL)));
        // Only the English import summary ends with the check mark: with total 2 this is true for
        // "en" and false for the five other codes.
        EXPECT_EQ(l->importSuccessSummary(1, 2).endsWith(QStringLiteral("✅")), code == u"en");
        EXPECT_TRUE(l->errorLoginFailed("{error}").contains(QLatin1String("{error}")));
    }
}

// --- Loader -----------------------------------------------------------------------------------

TEST(Loader, loadsEachOfTheSixLanguagesIgnoringCountryAndScript)
{
    // Only the language part decides. Country, script and encoding suffixes are dropped, so
    // "en_US.UTF-8" loads "en". Upper-case "EN" and the empty tag are rejected, and "iw" is
    // rejected because it becomes "he", which has no catalogue.
    const struct
    {
        const char *locale;
        const char *language;
    } cases[] = {
        {"de", "de"},    {"fr", "fr"},    {"ja", "ja"},     {"pt", "pt"},          {"pt_BR", "pt"},
        {"en", "en"},    {"es", "es"},    {"es-419", "es"}, {"en_US.UTF-8", "en"}, {"zh_Hant_TW", nullptr},
        {"zh", nullptr}, {"iw", nullptr}, {"he", nullptr},  {"EN", nullptr},       {"", nullptr},
    };
    const AppLocalizationsDelegate &delegate = AppLocalizations::delegate();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale);
        const QString tag = QString::fromLatin1(c.locale);
        // isSupported and load must agree: load throws for exactly the tags that isSupported
        // refuses.
        EXPECT_EQ(delegate.isSupported(tag), c.language != nullptr);
        if (c.language)
            EXPECT_EQ(delegate.load(tag)->localeName(), QLatin1String(c.language));
        else
            EXPECT_THROW(delegate.load(tag), UnsupportedLocaleError);
    }
}

TEST(Loader, replacesDeprecatedLanguageSubtagsFirst)
{
    // Deprecated language subtags are replaced before the country is dropped, so "iw_IL" gives
    // "he" and "mo-MD" gives "ro". This works even for languages without a catalogue.
    EXPECT_EQ(AppLocalizations::languageCodeOf("iw_IL"), "he");
    EXPECT_EQ(AppLocalizations::languageCodeOf("in"), "id");
    EXPECT_EQ(AppLocalizations::languageCodeOf("mo-MD"), "ro");
    EXPECT_EQ(AppLocalizations::languageCodeOf("pt_BR"), "pt");
}

TEST(Loader, reportsAnUnsupportedLocaleWithItsTextForm)
{
    // The message names the locale in its normalised form. The script is dropped and the hyphen
    // becomes an underscore, so "zh-Hans-CN" is quoted as "zh_CN".
    for (const auto &[tag, textForm] : {std::pair{"zh", "\"zh\""}, std::pair{"zh-Hans-CN", "\"zh_CN\""}}) {
        try {
            lookupAppLocalizations(QString::fromLatin1(tag));
            ADD_FAILURE() << "no error for " << tag;
        } catch (const UnsupportedLocaleError &error) {
            const std::string message = error.what();
            // rfind with start position 0 only matches at the front, so this is a starts-with test
            // and the message may continue after the fixed text.
            EXPECT_EQ(
                message.rfind(std::string("AppLocalizations.delegate failed to load unsupported locale ") +
                                  textForm +
                                  ". This is likely an issue with the localizations "
                                  "generation tool. ",
                              0),
                0u)
                << message;
        }
    }
}

TEST(Loader, acceptsQtLocalesAndNeverAsksForAReload)
{
    const AppLocalizationsDelegate &delegate = AppLocalizations::delegate();
    // The QLocale overloads normalise the same way as the string ones: Portuguese from Brazil
    // loads "pt".
    EXPECT_EQ(delegate.load(QLocale(QLocale::Portuguese, QLocale::Brazil))->localeName(), "pt");
    EXPECT_TRUE(delegate.isSupported(QLocale(QLocale::Japanese)));
    EXPECT_FALSE(delegate.isSupported(QLocale(QLocale::Hebrew)));
    // shouldReload is false even against a newly built delegate, so a rebuild never triggers a
    // reload.
    EXPECT_FALSE(delegate.shouldReload(AppLocalizationsDelegate()));
    // Every load is a fresh instance.
    EXPECT_NE(delegate.load(QStringLiteral("en")).get(), delegate.load(QStringLiteral("en")).get());
}

// --- Language choice of the root window -------------------------------------------------------

TEST(LanguageChoice, firstPreferredEnglishOrSpanishWinsElseEnglish)
{
    // Only English and Spanish count for the root window. The first entry whose language is one of
    // them wins, and every other language is skipped. With no match, or an empty list, the choice
    // is English.
    const struct
    {
        QStringList preferred;
        const char *chosen;
    } cases[] = {
        {{"de-DE"}, "en"},          {{"fr-FR"}, "en"},
        {{"ja-JP"}, "en"},          {{"pt-BR", "pt"}, "en"},
        {{"es-ES", "es"}, "es"},    {{"es-MX"}, "es"},
        {{"ja-JP", "es-ES"}, "es"}, {{"de-DE", "en-GB", "es-ES"}, "en"},
        {{"fr", "es", "en"}, "es"}, {{}, "en"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.preferred.join(u',').toStdString());
        // resolveLanguage gives the code and forSystemLanguages gives the catalogue; both must
        // make the same choice for each list.
        EXPECT_EQ(AppLocalizations::resolveLanguage(c.preferred), QLatin1String(c.chosen));
        EXPECT_EQ(AppLocalizations::forSystemLanguages(c.preferred)->localeName(), QLatin1String(c.chosen));
    }
    // "ja-JP" is skipped and "es-ES" wins, so the catalogue is the Spanish one, as the error text
    // shows.
    EXPECT_EQ(AppLocalizations::forSystemLanguages({"ja-JP", "es-ES"})->saveError("x"),
              "No se pudieron guardar los cambios: ❌ x");
}

TEST(LanguageChoice, toolkitTextsFollowTheChosenLanguage)
{
    const QString cancel = QStringLiteral("Cancel");
    // Precondition: with no translator installed, Qt returns the source text, so the checks below
    // see only the effect of the installed translator.
    ASSERT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), cancel);
    {
        // The translator stays installed while the returned unique_ptr lives. The inner block ends
        // its life before the next check.
        const std::unique_ptr<QTranslator> spanish = AppLocalizations::installToolkitTranslations("es");
        ASSERT_NE(spanish, nullptr);
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancelar");
    }
    // Dropping the translator (a language change) takes its texts away again.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), cancel);
    // A language with no toolkit translations gives nullptr rather than an empty translator.
    EXPECT_EQ(AppLocalizations::installToolkitTranslations("xx"), nullptr);
}

// --- of() -------------------------------------------------------------------------------------

TEST(Of, findsTheCatalogueOfTheNearestInstalledAncestor)
{
    // A three-level QObject tree. of() starts at dialog and walks up through its parents to the
    // nearest object with a catalogue installed.
    QObject root;
    QObject *screen = new QObject(&root);
    QObject *dialog = new QObject(screen);
    AppLocalizations::install(&root, lookupAppLocalizations(QStringLiteral("es")));
    EXPECT_EQ(AppLocalizations::of(dialog).localeName(), "es");

    // A language change: the next build sees the new instance.
    AppLocalizations::install(&root, lookupAppLocalizations(QStringLiteral("en")));
    EXPECT_EQ(AppLocalizations::of(dialog).cancelText(), "Cancel");

    // A window of its own below the root (a test host, a second root) keeps its own.
    AppLocalizations::install(screen, lookupAppLocalizations(QStringLiteral("fr")));
    // The catalogue on screen is nearer to dialog than the one on root, so it wins. root itself
    // still resolves to its own catalogue.
    EXPECT_EQ(AppLocalizations::of(dialog).localeName(), "fr");
    EXPECT_EQ(AppLocalizations::of(&root).localeName(), "en");
    // Both are uninstalled, so no catalogue from this test is left for later tests; root is then
    // destroyed when the test ends.
    AppLocalizations::uninstall(screen);
    AppLocalizations::uninstall(&root);
}

// An object with no parent has no ancestor to search, so it falls back to the most recently
// installed root. A nullptr owner installs the app-wide catalogue.
TEST(Of, parentlessObjectsUseTheMostRecentlyInstalledRootUntilItIsGone)
{
    QObject parentless;
    {
        QObject root;
        AppLocalizations::install(&root, lookupAppLocalizations(QStringLiteral("es")));
        EXPECT_EQ(AppLocalizations::of(&parentless).localeName(), "es");
    }
    // The root's destruction removed its catalogue; the app-wide one (if any) takes over.
    AppLocalizations::install(nullptr, lookupAppLocalizations(QStringLiteral("de")));
    EXPECT_EQ(AppLocalizations::of(&parentless).localeName(), "de");
    // A null object takes the same fallback as a parentless one.
    EXPECT_EQ(AppLocalizations::of(nullptr).localeName(), "de");
    // Removes the app-wide catalogue, so later tests, such as the death test that needs none, do
    // not see it.
    AppLocalizations::uninstall(nullptr);
}

TEST(OfDeathTest, abortsWithoutAnInstalledCatalogue)
{
    // The threadsafe style runs the death statement in a freshly re-executed copy of the test
    // binary rather than a plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QObject orphan;
    // With no ancestor catalogue and no root or app-wide fallback, of() aborts with a message
    // containing this text instead of returning a reference.
    EXPECT_DEATH((void)AppLocalizations::of(&orphan), "no catalogue installed");
}

} // namespace
