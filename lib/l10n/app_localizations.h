#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

class QLocale;
class QObject;
class QTranslator;

class AppLocalizationsDelegate;

// The app's message catalogue. Every text a screen shows is read from here, by key, each time the
// screen builds its texts; nothing is cached across builds, so a change of language shows at the
// next build. Six languages exist (de, en, es, fr, ja, pt); the root window offers English and
// Spanish only (see resolveLanguage).
//
// Arguments are inserted verbatim: braces inside an argument are never read as placeholders, and
// integers are written as plain digits without grouping.
//
// The root window, at start and again on QEvent::LocaleChange:
//     const QString language = AppLocalizations::resolveLanguage(QLocale::system().uiLanguages());
//     AppLocalizations::install(this, lookupAppLocalizations(language));
//     _toolkitTexts = AppLocalizations::installToolkitTranslations(language);
// and every screen, each time it builds its texts:
//     const AppLocalizations &l10n = AppLocalizations::of(this);
class AppLocalizations
{
public:
    virtual ~AppLocalizations();
    AppLocalizations(const AppLocalizations &) = delete;
    AppLocalizations &operator=(const AppLocalizations &) = delete;

    // Canonical language code of this instance ("de", "en", "es", "fr", "ja" or "pt"). It picks
    // the plural rules and nothing else.
    const QString &localeName() const { return _localeName; }

    // --- Where screens get the catalogue from -------------------------------------------------

    // The catalogue installed for the window that holds `context`: the nearest object in the
    // parent chain of `context` with an installed catalogue, else the catalogue installed most
    // recently (parentless dialogs belong to the app's one window). Calling it before any
    // catalogue is installed is a programming error and aborts.
    static const AppLocalizations &of(const QObject *context);

    // Makes `catalogue` the one that of() returns for `root` and everything below it, replacing
    // the previous one. The registry shares ownership until `root` is destroyed or uninstall()
    // is called, so a replaced catalogue lives on only while someone else still holds it.
    // `root` may be null: the catalogue then serves as the app-wide fallback.
    static void install(QObject *root, std::shared_ptr<const AppLocalizations> catalogue);
    static void uninstall(const QObject *root);

    // --- Loader ---------------------------------------------------------------------------------

    // The single loader object the root window registers.
    static const AppLocalizationsDelegate &delegate();

    // The six language codes the catalogue holds, in lookup order.
    static const QStringList &supportedLanguageCodes();

    // Language code of a locale tag ("pt_BR", "es-419", "iw"), after the standard replacement of
    // deprecated language subtags ("iw" becomes "he").
    static QString languageCodeOf(const QString &localeTag);

    // --- Language choice of the root window -----------------------------------------------------

    // The languages the root window offers, in order of preference when nothing matches.
    static const QStringList &rootWindowLanguages(); // "en", "es"

    // Resolves the system's preferred languages (most preferred first, as reported by
    // QLocale::system().uiLanguages()) against English and Spanish: the first that is one of them
    // wins, else English.
    static QString resolveLanguage(const QStringList &preferredLanguages);

    // The catalogue for the language resolveLanguage() picks.
    static std::unique_ptr<AppLocalizations> forSystemLanguages(const QStringList &preferredLanguages);

    // Loads the toolkit's own texts (labels of built-in controls and dialogs) for `language` and
    // installs them in the running QCoreApplication. Destroying the returned translator removes
    // them again, which is how a language change swaps them. Returns null when there is no
    // translation file for that language or no running application; the reason goes to the debug
    // output and the toolkit keeps its built-in English texts.
    static std::unique_ptr<QTranslator> installToolkitTranslations(const QString &language);

    // --- Messages (one per key) -----------------------------------------------------------------

    virtual QString addButtonTooltip() const = 0;
    virtual QString addPasswordDialogTitle() const = 0;
    virtual QString apiTokenLabel() const = 0;
    virtual QString biometricPrompt() const = 0;
    virtual QString biometricsEnabledMessage() const = 0;
    virtual QString biometricUnlockTooltip() const = 0;
    virtual QString cancelButton() const = 0;
    virtual QString cancelText() const = 0;
    virtual QString categoryFilterAll() const = 0;
    virtual QString categotyText() const = 0;
    virtual QString clearSearchButtonTooltip() const = 0;
    virtual QString closeText() const = 0;
    virtual QString closeVaultErrorMessage(const QString &error) const = 0;
    virtual QString cloudConnectErrorMessage(const QString &error) const = 0;
    virtual QString cloudConnectSuccessMessage() const = 0;
    virtual QString confirmDeletionText(const QString &site) const = 0;
    virtual QString confirmDeletionTitle() const = 0;
    virtual QString confirmMasterPassword() const = 0;
    virtual QString confirmPasswordLabel() const = 0;
    virtual QString copyText() const = 0;
    virtual QString createdText() const = 0;
    virtual QString createNewVaultButton() const = 0;
    virtual QString deleteCategoryDialogContent(const QString &category) const = 0;
    virtual QString deleteCategoryDialogTitle() const = 0;
    virtual QString deleteText() const = 0;
    virtual QString detailsText() const = 0;
    virtual QString dialogApiTokenHint() const = 0;
    virtual QString dialogApiTokenLabel() const = 0;
    virtual QString dialogApiTokenTitle() const = 0;
    virtual QString dialogAuthForBiometrics() const = 0;
    virtual QString dialogCloseAndWipeButton() const = 0;
    virtual QString dialogCloseVaultContent() const = 0;
    virtual QString dialogCloseVaultTitle() const = 0;
    virtual QString dialogConfirmButton() const = 0;
    virtual QString dialogConnectAndSaveButton() const = 0;
    virtual QString dialogEnableButton() const = 0;
    virtual QString dialogExportWarningContent() const = 0;
    virtual QString dialogExportWarningTitle() const = 0;
    virtual QString dialogIncorrectMasterPassword() const = 0;
    virtual QString dialogUnderstoodExportButton() const = 0;
    virtual QString editPasswordDialogTitle() const = 0;
    virtual QString editText() const = 0;
    virtual QString enableBiometricsDialogContent() const = 0;
    virtual QString enableBiometricsDialogNotNow() const = 0;
    virtual QString enableBiometricsDialogTitle() const = 0;
    virtual QString enableBiometricsDialogYesEnable() const = 0;
    virtual QString errorEmptyPassword() const = 0;
    virtual QString errorGeneric(const QString &error) const = 0;
    virtual QString errorIncorrectMasterPassword() const = 0;
    virtual QString errorLoadingCategories(const QString &error) const = 0;
    virtual QString errorLoginConfigNotFound() const = 0;
    virtual QString errorLoginFailed(const QString &error) const = 0;
    virtual QString exportSuccessMessage() const = 0;
    virtual QString exportVaultConfirm() const = 0;
    virtual QString fiveMinute() const = 0;
    virtual QString generatePasswordText() const = 0;
    virtual QString goBackButton() const = 0;
    virtual QString hideShowText() const = 0;
    virtual QString homePasswordsSubtitle(int shown, int total) const = 0;
    virtual QString homeScreenTitle() const = 0;
    virtual QString importAnotherFileButton() const = 0;
    virtual QString importBackToSettingsButton() const = 0;
    virtual QString importCompletedTitle() const = 0;
    virtual QString importCsvFormatInstructions() const = 0;
    virtual QString importCsvFormatTitle() const = 0;
    virtual QString importDefaultSiteName() const = 0;
    virtual QString importDetailsAndErrors() const = 0;
    virtual QString importErrorCannotCreateCategory(int row, const QString &category) const = 0;
    virtual QString importErrorCsvCompletelyEmpty() const = 0;
    virtual QString importErrorCsvEmptyOrHeaderOnly() const = 0;
    virtual QString importErrorGeneric(const QString &error) const = 0;
    virtual QString importErrorMissingRequiredColumns() const = 0;
    virtual QString importErrorRowDbSave(int row, const QString &error) const = 0;
    virtual QString importErrorRowSkippedEmpty(int row) const = 0;
    virtual QString importErrorRowSkippedFormat(int row) const = 0;
    virtual QString importingFromFile(const QString &fileName) const = 0;
    virtual QString importPasswordsTitle() const = 0;
    virtual QString importSuccessSummary(int imported, int total) const = 0;
    virtual QString importUnexpectedError() const = 0;
    virtual QString invalidCloudDataError() const = 0;
    virtual QString loginScreenTitle() const = 0;
    virtual QString manageCategoriesScreenTitle() const = 0;
    virtual QString mandatoryFieldMessage() const = 0;
    virtual QString masterPasswordHint() const = 0;
    virtual QString masterPasswordLabel() const = 0;
    virtual QString missingConfigData() const = 0;
    virtual QString modifiedText() const = 0;
    virtual QString nameText() const = 0;
    virtual QString never() const = 0;
    virtual QString newCategory() const = 0;
    virtual QString newPassword() const = 0;
    virtual QString noCategoriesCreated() const = 0;
    virtual QString noCategotyText() const = 0;
    virtual QString noPasswordsSaved() const = 0;
    virtual QString noResultsFound() const = 0;
    virtual QString notesLabelText() const = 0;
    virtual QString notesText() const = 0;
    virtual QString oneMinute() const = 0;
    virtual QString passwordCopiedText() const = 0;
    virtual QString passwordEntryNoSite() const = 0;
    virtual QString passwordsDoNotMatchError() const = 0;
    virtual QString passwordText() const = 0;
    virtual QString pleaseFillAllFieldsError() const = 0;
    virtual QString renameCategoryDialogTitle() const = 0;
    virtual QString renameTooltip() const = 0;
    virtual QString restoreAndSyncButton() const = 0;
    virtual QString restoredDeviceName(const QString &deviceName) const = 0;
    virtual QString restoreError(const QString &error) const = 0;
    virtual QString restoreScreenDescription() const = 0;
    virtual QString restoreScreenTitle() const = 0;
    virtual QString restoreVaultButton() const = 0;
    virtual QString save() const = 0;
    virtual QString saveAndContinueButton() const = 0;
    virtual QString saveError(const QString &error) const = 0;
    virtual QString searchBySiteHint() const = 0;
    virtual QString selectCsvFileButton() const = 0;
    virtual QString settingsAutoLock() const = 0;
    virtual QString settingsAutoLockSubtitleAfter(int minutes) const = 0;
    virtual QString settingsBiometricUnlock() const = 0;
    virtual QString settingsBiometricUnlockSubtitle() const = 0;
    virtual QString settingsButtonTooltip() const = 0;
    virtual QString settingsCloseAndResetVault() const = 0;
    virtual QString settingsExportVault() const = 0;
    virtual QString settingsExportVaultSubtitle() const = 0;
    virtual QString settingsImportFromCsv() const = 0;
    virtual QString settingsImportFromCsvSubtitle() const = 0;
    virtual QString settingsLockApp() const = 0;
    virtual QString settingsLockAppSubtitle() const = 0;
    virtual QString settingsManageCategories() const = 0;
    virtual QString settingsManageCategoriesSubtitle() const = 0;
    virtual QString settingsSyncToken() const = 0;
    virtual QString settingsSyncTokenSubtitleLoading() const = 0;
    virtual QString settingsSyncTokenSubtitleNotConfigured() const = 0;
    virtual QString settingsSyncTokenSubtitleSaved() const = 0;
    virtual QString setupScreenDescription() const = 0;
    virtual QString setupScreenTitle() const = 0;
    virtual QString strengthGood() const = 0;
    virtual QString strengthStrong() const = 0;
    virtual QString strengthVeryWeak() const = 0;
    virtual QString strengthWeak() const = 0;
    virtual QString syncButtonTooltip() const = 0;
    virtual QString syncingMessage() const = 0;
    virtual QString tenMinute() const = 0;
    virtual QString threeMinute() const = 0;
    virtual QString unlockButton() const = 0;
    virtual QString urlOptional() const = 0;
    virtual QString urlText() const = 0;
    virtual QString usernameOrEmail() const = 0;
    virtual QString userText() const = 0;
    virtual QString vaultCreationError(const QString &error) const = 0;
    virtual QString welcomeSubtitle() const = 0;
    virtual QString welcomeTitle() const = 0;

protected:
    explicit AppLocalizations(QString localeName);

private:
    QString _localeName;
};

// Raised for a locale outside the six languages. The root window never asks for one, so this
// marks a programming fault.
class UnsupportedLocaleError : public std::invalid_argument
{
public:
    explicit UnsupportedLocaleError(const QString &localeTag);
};

// The loader: the three questions a localisation host asks of a source of texts.
class AppLocalizationsDelegate
{
public:
    // True when the locale's language code is exactly one of de, en, es, fr, ja, pt; country and
    // script are ignored.
    bool isSupported(const QString &localeTag) const;
    bool isSupported(const QLocale &locale) const;

    // A new catalogue for the locale, available at once.
    std::unique_ptr<AppLocalizations> load(const QString &localeTag) const;
    std::unique_ptr<AppLocalizations> load(const QLocale &locale) const;

    // A new loader object never forces the catalogue to be loaded again.
    bool shouldReload(const AppLocalizationsDelegate &old) const;
};

// A new catalogue of the locale's language; throws UnsupportedLocaleError for any other language.
std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QString &localeTag);
std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QLocale &locale);
