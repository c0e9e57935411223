/*
 * Implements each AppLocalizations accessor by reading one template from a language's MessageTable
 * and formatting it with formatMessage. Every accessor hands _format a pointer to its MessageTable
 * field plus named arguments. _format reads that field from the table given at construction, falls
 * back to the English table with a warning when the field is null, and formats using this
 * catalogue's locale name. Argument names and their order mirror the key's parameter string in
 * KELMORA_MESSAGE_KEYS: text arguments use MessageArgument's QString constructor and int arguments
 * its number constructor. Two accessors append a compile-time URL after formatting.
 */
#include "l10n/table_localizations.h"

#include <QDebug>

// The locale name is taken by value and moved into the base, which exposes it as localeName().
// _format passes that name to formatMessage for plural rules, so it should name the language of
// table and not some unrelated setting.
TableLocalizations::TableLocalizations(QString localeName, const MessageTable &table)
    : AppLocalizations(std::move(localeName))
    , _table(table)
{}

// Shared by every accessor. key selects the field generically, so a new key needs only a one-line
// accessor naming &MessageTable::key. The initializer_list's backing array of MessageArguments is
// built at the call site and lives for the whole call, which covers the formatMessage call below.
QString TableLocalizations::_format(const char *MessageTable::*key,
                                    std::initializer_list<MessageArgument> arguments) const
{
    // Pointer-to-member access: for &MessageTable::saveError this reads _table.saveError, which is
    // this language's template or null if the table left it unset.
    const char *messageTemplate = _table.*key;
    if (!messageTemplate) {
        // The catalogue check keeps every table complete; should one slip through, English beats
        // an empty label.
        qWarning() << "Message missing in catalogue" << localeName();
        // The English template is still formatted with this catalogue's locale name, so any plural
        // choice in it is resolved by this language's categories. Per formatMessage's stated
        // fallback, a category with no matching case lands on "=0", "=1" or "other", so the text
        // still renders.
        messageTemplate = kMessagesEn.*key;
    }
    // arguments are forwarded unchanged, and formatMessage fills {name} placeholders by name. The
    // strings each accessor passes must therefore equal the names used in the template, not merely
    // match their count.
    return formatMessage(messageTemplate, localeName(), arguments);
}

// Keys whose parameter string is empty pass an empty argument list; every parameterless accessor
// below follows this pattern.
QString TableLocalizations::addButtonTooltip() const
{
    return _format(&MessageTable::addButtonTooltip, {});
}

QString TableLocalizations::addPasswordDialogTitle() const
{
    return _format(&MessageTable::addPasswordDialogTitle, {});
}

QString TableLocalizations::apiTokenLabel() const
{
    return _format(&MessageTable::apiTokenLabel, {});
}

QString TableLocalizations::biometricPrompt() const
{
    return _format(&MessageTable::biometricPrompt, {});
}

QString TableLocalizations::biometricsEnabledMessage() const
{
    return _format(&MessageTable::biometricsEnabledMessage, {});
}

QString TableLocalizations::biometricUnlockTooltip() const
{
    return _format(&MessageTable::biometricUnlockTooltip, {});
}

QString TableLocalizations::cancelButton() const
{
    return _format(&MessageTable::cancelButton, {});
}

QString TableLocalizations::cancelText() const
{
    return _format(&MessageTable::cancelText, {});
}

QString TableLocalizations::categoryFilterAll() const
{
    return _format(&MessageTable::categoryFilterAll, {});
}

QString TableLocalizations::categotyText() const
{
    return _format(&MessageTable::categotyText, {});
}

QString TableLocalizations::clearSearchButtonTooltip() const
{
    return _format(&MessageTable::clearSearchButtonTooltip, {});
}

QString TableLocalizations::closeText() const
{
    return _format(&MessageTable::closeText, {});
}

// The error text goes through MessageArgument's QString constructor, so isNumber stays false and
// the text fills {error}. Per formatMessage's contract, braces inside the error text are inserted
// as they are and are never read as template syntax.
QString TableLocalizations::closeVaultErrorMessage(const QString &error) const
{
    return _format(&MessageTable::closeVaultErrorMessage, {{"error", error}});
}

QString TableLocalizations::cloudConnectErrorMessage(const QString &error) const
{
    return _format(&MessageTable::cloudConnectErrorMessage, {{"error", error}});
}

QString TableLocalizations::cloudConnectSuccessMessage() const
{
    return _format(&MessageTable::cloudConnectSuccessMessage, {});
}

// site is inserted verbatim, so a site name containing braces or apostrophes appears literally
// rather than being parsed.
QString TableLocalizations::confirmDeletionText(const QString &site) const
{
    return _format(&MessageTable::confirmDeletionText, {{"site", site}});
}

QString TableLocalizations::confirmDeletionTitle() const
{
    return _format(&MessageTable::confirmDeletionTitle, {});
}

QString TableLocalizations::confirmMasterPassword() const
{
    return _format(&MessageTable::confirmMasterPassword, {});
}

QString TableLocalizations::confirmPasswordLabel() const
{
    return _format(&MessageTable::confirmPasswordLabel, {});
}

QString TableLocalizations::copyText() const
{
    return _format(&MessageTable::copyText, {});
}

QString TableLocalizations::createdText() const
{
    return _format(&MessageTable::createdText, {});
}

QString TableLocalizations::createNewVaultButton() const
{
    return _format(&MessageTable::createNewVaultButton, {});
}

// The single argument name "category" matches this key's parameter string in the key list.
QString TableLocalizations::deleteCategoryDialogContent(const QString &category) const
{
    return _format(&MessageTable::deleteCategoryDialogContent, {{"category", category}});
}

QString TableLocalizations::deleteCategoryDialogTitle() const
{
    return _format(&MessageTable::deleteCategoryDialogTitle, {});
}

QString TableLocalizations::deleteText() const
{
    return _format(&MessageTable::deleteText, {});
}

QString TableLocalizations::detailsText() const
{
    return _format(&MessageTable::detailsText, {});
}

QString TableLocalizations::dialogApiTokenHint() const
{
    return _format(&MessageTable::dialogApiTokenHint, {});
}

QString TableLocalizations::dialogApiTokenLabel() const
{
    return _format(&MessageTable::dialogApiTokenLabel, {});
}

QString TableLocalizations::dialogApiTokenTitle() const
{
    return _format(&MessageTable::dialogApiTokenTitle, {});
}

QString TableLocalizations::dialogAuthForBiometrics() const
{
    return _format(&MessageTable::dialogAuthForBiometrics, {});
}

QString TableLocalizations::dialogCloseAndWipeButton() const
{
    return _format(&MessageTable::dialogCloseAndWipeButton, {});
}

QString TableLocalizations::dialogCloseVaultContent() const
{
    return _format(&MessageTable::dialogCloseVaultContent, {});
}

QString TableLocalizations::dialogCloseVaultTitle() const
{
    return _format(&MessageTable::dialogCloseVaultTitle, {});
}

QString TableLocalizations::dialogConfirmButton() const
{
    return _format(&MessageTable::dialogConfirmButton, {});
}

QString TableLocalizations::dialogConnectAndSaveButton() const
{
    return _format(&MessageTable::dialogConnectAndSaveButton, {});
}

QString TableLocalizations::dialogEnableButton() const
{
    return _format(&MessageTable::dialogEnableButton, {});
}

QString TableLocalizations::dialogExportWarningContent() const
{
    return _format(&MessageTable::dialogExportWarningContent, {});
}

QString TableLocalizations::dialogExportWarningTitle() const
{
    return _format(&MessageTable::dialogExportWarningTitle, {});
}

QString TableLocalizations::dialogIncorrectMasterPassword() const
{
    return _format(&MessageTable::dialogIncorrectMasterPassword, {});
}

QString TableLocalizations::dialogUnderstoodExportButton() const
{
    return _format(&MessageTable::dialogUnderstoodExportButton, {});
}

QString TableLocalizations::editPasswordDialogTitle() const
{
    return _format(&MessageTable::editPasswordDialogTitle, {});
}

QString TableLocalizations::editText() const
{
    return _format(&MessageTable::editText, {});
}

QString TableLocalizations::enableBiometricsDialogContent() const
{
    return _format(&MessageTable::enableBiometricsDialogContent, {});
}

QString TableLocalizations::enableBiometricsDialogNotNow() const
{
    return _format(&MessageTable::enableBiometricsDialogNotNow, {});
}

QString TableLocalizations::enableBiometricsDialogTitle() const
{
    return _format(&MessageTable::enableBiometricsDialogTitle, {});
}

QString TableLocalizations::enableBiometricsDialogYesEnable() const
{
    return _format(&MessageTable::enableBiometricsDialogYesEnable, {});
}

QString TableLocalizations::errorEmptyPassword() const
{
    return _format(&MessageTable::errorEmptyPassword, {});
}

QString TableLocalizations::errorGeneric(const QString &error) const
{
    return _format(&MessageTable::errorGeneric, {{"error", error}});
}

QString TableLocalizations::errorIncorrectMasterPassword() const
{
    return _format(&MessageTable::errorIncorrectMasterPassword, {});
}

QString TableLocalizations::errorLoadingCategories(const QString &error) const
{
    return _format(&MessageTable::errorLoadingCategories, {{"error", error}});
}

QString TableLocalizations::errorLoginConfigNotFound() const
{
    return _format(&MessageTable::errorLoginConfigNotFound, {});
}

QString TableLocalizations::errorLoginFailed(const QString &error) const
{
    return _format(&MessageTable::errorLoginFailed, {{"error", error}});
}

QString TableLocalizations::exportSuccessMessage() const
{
    return _format(&MessageTable::exportSuccessMessage, {});
}

QString TableLocalizations::exportVaultConfirm() const
{
    return _format(&MessageTable::exportVaultConfirm, {});
}

// Fixed labels such as the minute choices take no number: the count is part of the template text,
// unlike settingsAutoLockSubtitleAfter, which receives it as an argument.
QString TableLocalizations::fiveMinute() const
{
    return _format(&MessageTable::fiveMinute, {});
}

QString TableLocalizations::generatePasswordText() const
{
    return _format(&MessageTable::generatePasswordText, {});
}

QString TableLocalizations::goBackButton() const
{
    return _format(&MessageTable::goBackButton, {});
}

QString TableLocalizations::hideShowText() const
{
    return _format(&MessageTable::hideShowText, {});
}

// Both ints use MessageArgument's number constructor, which sets isNumber, so either one can drive
// a plural choice. Worked call: homePasswordsSubtitle(3, 10) builds shown=3 and total=10 as
// numbers. If the template makes a plural choice on total, 10 matches no "=1" case and falls to
// this locale's category for 10.
QString TableLocalizations::homePasswordsSubtitle(int shown, int total) const
{
    return _format(&MessageTable::homePasswordsSubtitle, {{"shown", shown}, {"total", total}});
}

QString TableLocalizations::homeScreenTitle() const
{
    return _format(&MessageTable::homeScreenTitle, {});
}

QString TableLocalizations::importAnotherFileButton() const
{
    return _format(&MessageTable::importAnotherFileButton, {});
}

QString TableLocalizations::importBackToSettingsButton() const
{
    return _format(&MessageTable::importBackToSettingsButton, {});
}

QString TableLocalizations::importCompletedTitle() const
{
    return _format(&MessageTable::importCompletedTitle, {});
}

QString TableLocalizations::importCsvFormatInstructions() const
{
    return _format(&MessageTable::importCsvFormatInstructions, {});
}

QString TableLocalizations::importCsvFormatTitle() const
{
    return _format(&MessageTable::importCsvFormatTitle, {});
}

QString TableLocalizations::importDefaultSiteName() const
{
    return _format(&MessageTable::importDefaultSiteName, {});
}

QString TableLocalizations::importDetailsAndErrors() const
{
    return _format(&MessageTable::importDetailsAndErrors, {});
}

// Mixed kinds in one call: row goes in as a number and category as text, listed in the order of
// the key's parameters "row,category".
QString TableLocalizations::importErrorCannotCreateCategory(int row, const QString &category) const
{
    return _format(&MessageTable::importErrorCannotCreateCategory, {{"row", row}, {"category", category}});
}

QString TableLocalizations::importErrorCsvCompletelyEmpty() const
{
    return _format(&MessageTable::importErrorCsvCompletelyEmpty, {});
}

QString TableLocalizations::importErrorCsvEmptyOrHeaderOnly() const
{
    return _format(&MessageTable::importErrorCsvEmptyOrHeaderOnly, {});
}

QString TableLocalizations::importErrorGeneric(const QString &error) const
{
    return _format(&MessageTable::importErrorGeneric, {{"error", error}});
}

QString TableLocalizations::importErrorMissingRequiredColumns() const
{
    return _format(&MessageTable::importErrorMissingRequiredColumns, {});
}

QString TableLocalizations::importErrorRowDbSave(int row, const QString &error) const
{
    return _format(&MessageTable::importErrorRowDbSave, {{"row", row}, {"error", error}});
}

// row arrives as an int, so formatMessage writes it as plain decimal digits with no grouping: row
// 1234 renders as 1234.
QString TableLocalizations::importErrorRowSkippedEmpty(int row) const
{
    return _format(&MessageTable::importErrorRowSkippedEmpty, {{"row", row}});
}

QString TableLocalizations::importErrorRowSkippedFormat(int row) const
{
    return _format(&MessageTable::importErrorRowSkippedFormat, {{"row", row}});
}

// fileName is inserted verbatim, so path separators or braces in it appear as they are.
QString TableLocalizations::importingFromFile(const QString &fileName) const
{
    return _format(&MessageTable::importingFromFile, {{"fileName", fileName}});
}

QString TableLocalizations::importPasswordsTitle() const
{
    return _format(&MessageTable::importPasswordsTitle, {});
}

// Worked call: importSuccessSummary(1, 3) passes imported=1 and total=3. A plural choice on
// imported takes an "=1" case, if the template has one, before it consults the plural category of
// 1.
QString TableLocalizations::importSuccessSummary(int imported, int total) const
{
    return _format(&MessageTable::importSuccessSummary, {{"imported", imported}, {"total", total}});
}

QString TableLocalizations::importUnexpectedError() const
{
    return _format(&MessageTable::importUnexpectedError, {});
}

QString TableLocalizations::invalidCloudDataError() const
{
    return _format(&MessageTable::invalidCloudDataError, {});
}

QString TableLocalizations::loginScreenTitle() const
{
    return _format(&MessageTable::loginScreenTitle, {});
}

QString TableLocalizations::manageCategoriesScreenTitle() const
{
    return _format(&MessageTable::manageCategoriesScreenTitle, {});
}

QString TableLocalizations::mandatoryFieldMessage() const
{
    return _format(&MessageTable::mandatoryFieldMessage, {});
}

QString TableLocalizations::masterPasswordHint() const
{
    return _format(&MessageTable::masterPasswordHint, {});
}

QString TableLocalizations::masterPasswordLabel() const
{
    return _format(&MessageTable::masterPasswordLabel, {});
}

QString TableLocalizations::missingConfigData() const
{
    return _format(&MessageTable::missingConfigData, {});
}

QString TableLocalizations::modifiedText() const
{
    return _format(&MessageTable::modifiedText, {});
}

QString TableLocalizations::nameText() const
{
    return _format(&MessageTable::nameText, {});
}

QString TableLocalizations::never() const
{
    return _format(&MessageTable::never, {});
}

QString TableLocalizations::newCategory() const
{
    return _format(&MessageTable::newCategory, {});
}

QString TableLocalizations::newPassword() const
{
    return _format(&MessageTable::newPassword, {});
}

QString TableLocalizations::noCategoriesCreated() const
{
    return _format(&MessageTable::noCategoriesCreated, {});
}

QString TableLocalizations::noCategotyText() const
{
    return _format(&MessageTable::noCategotyText, {});
}

QString TableLocalizations::noPasswordsSaved() const
{
    return _format(&MessageTable::noPasswordsSaved, {});
}

QString TableLocalizations::noResultsFound() const
{
    return _format(&MessageTable::noResultsFound, {});
}

QString TableLocalizations::notesLabelText() const
{
    return _format(&MessageTable::notesLabelText, {});
}

QString TableLocalizations::notesText() const
{
    return _format(&MessageTable::notesText, {});
}

QString TableLocalizations::oneMinute() const
{
    return _format(&MessageTable::oneMinute, {});
}

QString TableLocalizations::passwordCopiedText() const
{
    return _format(&MessageTable::passwordCopiedText, {});
}

QString TableLocalizations::passwordEntryNoSite() const
{
    return _format(&MessageTable::passwordEntryNoSite, {});
}

QString TableLocalizations::passwordsDoNotMatchError() const
{
    return _format(&MessageTable::passwordsDoNotMatchError, {});
}

QString TableLocalizations::passwordText() const
{
    return _format(&MessageTable::passwordText, {});
}

QString TableLocalizations::pleaseFillAllFieldsError() const
{
    return _format(&MessageTable::pleaseFillAllFieldsError, {});
}

QString TableLocalizations::renameCategoryDialogTitle() const
{
    return _format(&MessageTable::renameCategoryDialogTitle, {});
}

QString TableLocalizations::renameTooltip() const
{
    return _format(&MessageTable::renameTooltip, {});
}

QString TableLocalizations::restoreAndSyncButton() const
{
    return _format(&MessageTable::restoreAndSyncButton, {});
}

QString TableLocalizations::restoredDeviceName(const QString &deviceName) const
{
    return _format(&MessageTable::restoredDeviceName, {{"deviceName", deviceName}});
}

QString TableLocalizations::restoreError(const QString &error) const
{
    return _format(&MessageTable::restoreError, {{"error", error}});
}

// The service URL macro and a slash are concatenated after formatting. The URL is therefore never
// scanned for placeholders, and every language shows the same address at the end of its text.
QString TableLocalizations::restoreScreenDescription() const
{
    return _format(&MessageTable::restoreScreenDescription, {}) +
           QStringLiteral(KELMORA_SERVICE_BASE_URL "/");
}

QString TableLocalizations::restoreScreenTitle() const
{
    return _format(&MessageTable::restoreScreenTitle, {});
}

QString TableLocalizations::restoreVaultButton() const
{
    return _format(&MessageTable::restoreVaultButton, {});
}

QString TableLocalizations::save() const
{
    return _format(&MessageTable::save, {});
}

QString TableLocalizations::saveAndContinueButton() const
{
    return _format(&MessageTable::saveAndContinueButton, {});
}

QString TableLocalizations::saveError(const QString &error) const
{
    return _format(&MessageTable::saveError, {{"error", error}});
}

QString TableLocalizations::searchBySiteHint() const
{
    return _format(&MessageTable::searchBySiteHint, {});
}

QString TableLocalizations::selectCsvFileButton() const
{
    return _format(&MessageTable::selectCsvFileButton, {});
}

QString TableLocalizations::settingsAutoLock() const
{
    return _format(&MessageTable::settingsAutoLock, {});
}

// minutes is passed as a number so the template can make a plural choice on it. A value of 1 picks
// an "=1" case first if one exists; other values go by this locale's plural category.
QString TableLocalizations::settingsAutoLockSubtitleAfter(int minutes) const
{
    return _format(&MessageTable::settingsAutoLockSubtitleAfter, {{"minutes", minutes}});
}

QString TableLocalizations::settingsBiometricUnlock() const
{
    return _format(&MessageTable::settingsBiometricUnlock, {});
}

QString TableLocalizations::settingsBiometricUnlockSubtitle() const
{
    return _format(&MessageTable::settingsBiometricUnlockSubtitle, {});
}

QString TableLocalizations::settingsButtonTooltip() const
{
    return _format(&MessageTable::settingsButtonTooltip, {});
}

QString TableLocalizations::settingsCloseAndResetVault() const
{
    return _format(&MessageTable::settingsCloseAndResetVault, {});
}

QString TableLocalizations::settingsExportVault() const
{
    return _format(&MessageTable::settingsExportVault, {});
}

QString TableLocalizations::settingsExportVaultSubtitle() const
{
    return _format(&MessageTable::settingsExportVaultSubtitle, {});
}

QString TableLocalizations::settingsImportFromCsv() const
{
    return _format(&MessageTable::settingsImportFromCsv, {});
}

QString TableLocalizations::settingsImportFromCsvSubtitle() const
{
    return _format(&MessageTable::settingsImportFromCsvSubtitle, {});
}

QString TableLocalizations::settingsLockApp() const
{
    return _format(&MessageTable::settingsLockApp, {});
}

QString TableLocalizations::settingsLockAppSubtitle() const
{
    return _format(&MessageTable::settingsLockAppSubtitle, {});
}

QString TableLocalizations::settingsManageCategories() const
{
    return _format(&MessageTable::settingsManageCategories, {});
}

QString TableLocalizations::settingsManageCategoriesSubtitle() const
{
    return _format(&MessageTable::settingsManageCategoriesSubtitle, {});
}

QString TableLocalizations::settingsSyncToken() const
{
    return _format(&MessageTable::settingsSyncToken, {});
}

QString TableLocalizations::settingsSyncTokenSubtitleLoading() const
{
    return _format(&MessageTable::settingsSyncTokenSubtitleLoading, {});
}

// Appends the same compile-time URL as restoreScreenDescription, but without a following slash, so
// the two texts end differently.
QString TableLocalizations::settingsSyncTokenSubtitleNotConfigured() const
{
    return _format(&MessageTable::settingsSyncTokenSubtitleNotConfigured, {}) +
           QStringLiteral(KELMORA_SERVICE_BASE_URL);
}

QString TableLocalizations::settingsSyncTokenSubtitleSaved() const
{
    return _format(&MessageTable::settingsSyncTokenSubtitleSaved, {});
}

QString TableLocalizations::setupScreenDescription() const
{
    return _format(&MessageTable::setupScreenDescription, {});
}

QString TableLocalizations::setupScreenTitle() const
{
    return _format(&MessageTable::setupScreenTitle, {});
}

QString TableLocalizations::strengthGood() const
{
    return _format(&MessageTable::strengthGood, {});
}

QString TableLocalizations::strengthStrong() const
{
    return _format(&MessageTable::strengthStrong, {});
}

QString TableLocalizations::strengthVeryWeak() const
{
    return _format(&MessageTable::strengthVeryWeak, {});
}

QString TableLocalizations::strengthWeak() const
{
    return _format(&MessageTable::strengthWeak, {});
}

QString TableLocalizations::syncButtonTooltip() const
{
    return _format(&MessageTable::syncButtonTooltip, {});
}

QString TableLocalizations::syncingMessage() const
{
    return _format(&MessageTable::syncingMessage, {});
}

QString TableLocalizations::tenMinute() const
{
    return _format(&MessageTable::tenMinute, {});
}

QString TableLocalizations::threeMinute() const
{
    return _format(&MessageTable::threeMinute, {});
}

QString TableLocalizations::unlockButton() const
{
    return _format(&MessageTable::unlockButton, {});
}

QString TableLocalizations::urlOptional() const
{
    return _format(&MessageTable::urlOptional, {});
}

QString TableLocalizations::urlText() const
{
    return _format(&MessageTable::urlText, {});
}

QString TableLocalizations::usernameOrEmail() const
{
    return _format(&MessageTable::usernameOrEmail, {});
}

QString TableLocalizations::userText() const
{
    return _format(&MessageTable::userText, {});
}

QString TableLocalizations::vaultCreationError(const QString &error) const
{
    return _format(&MessageTable::vaultCreationError, {{"error", error}});
}

QString TableLocalizations::welcomeSubtitle() const
{
    return _format(&MessageTable::welcomeSubtitle, {});
}

// Same pattern as the rest. Each key added to KELMORA_MESSAGE_KEYS needs a matching accessor here
// that passes its field and its arguments in parameter order.
QString TableLocalizations::welcomeTitle() const
{
    return _format(&MessageTable::welcomeTitle, {});
}
