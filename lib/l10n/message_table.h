/*
 * Declares, from one X-macro list of keys and their parameter names, both the shape of a
 * language's message table and a constexpr index that describes every key. KELMORA_MESSAGE_KEYS is
 * expanded twice: once into MessageTable's null-initialised const char* fields, and once into
 * kMessageKeys. Adding, renaming or removing a key in that list therefore changes both at once.
 * Each language supplies one MessageTable object, and formatting code reads a field through a
 * pointer-to-member taken from MessageTable or from kMessageKeys. A key's parameter list must
 * agree with the argument names its templates use and with the arguments its accessor passes.
 */
#pragma once

// Internal to the catalogue: the per-language tables of message templates and what the catalogue
// knows about each key. Screens use AppLocalizations only.

#include <QString>

#include <array>
#include <cstddef>

// Every key with the names of its arguments, in parameter order.
#define KELMORA_MESSAGE_KEYS(X)                                                                              \
    X(addButtonTooltip, "")                                                                                  \
    X(addPasswordDialogTitle, "")                                                                            \
    X(apiTokenLabel, "")                                                                                     \
    X(biometricPrompt, "")                                                                                   \
    X(biometricsEnabledMessage, "")                                                                          \
    X(biometricUnlockTooltip, "")                                                                            \
    X(cancelButton, "")                                                                                      \
    X(cancelText, "")                                                                                        \
    X(categoryFilterAll, "")                                                                                 \
    X(categotyText, "")                                                                                      \
    X(clearSearchButtonTooltip, "")                                                                          \
    X(closeText, "")                                                                                         \
    X(closeVaultErrorMessage, "error")                                                                       \
    X(cloudConnectErrorMessage, "error")                                                                     \
    X(cloudConnectSuccessMessage, "")                                                                        \
    X(confirmDeletionText, "site")                                                                           \
    X(confirmDeletionTitle, "")                                                                              \
    X(confirmMasterPassword, "")                                                                             \
    X(confirmPasswordLabel, "")                                                                              \
    X(copyText, "")                                                                                          \
    X(createdText, "")                                                                                       \
    X(createNewVaultButton, "")                                                                              \
    X(deleteCategoryDialogContent, "category")                                                               \
    X(deleteCategoryDialogTitle, "")                                                                         \
    X(deleteText, "")                                                                                        \
    X(detailsText, "")                                                                                       \
    X(dialogApiTokenHint, "")                                                                                \
    X(dialogApiTokenLabel, "")                                                                               \
    X(dialogApiTokenTitle, "")                                                                               \
    X(dialogAuthForBiometrics, "")                                                                           \
    X(dialogCloseAndWipeButton, "")                                                                          \
    X(dialogCloseVaultContent, "")                                                                           \
    X(dialogCloseVaultTitle, "")                                                                             \
    X(dialogConfirmButton, "")                                                                               \
    X(dialogConnectAndSaveButton, "")                                                                        \
    X(dialogEnableButton, "")                                                                                \
    X(dialogExportWarningContent, "")                                                                        \
    X(dialogExportWarningTitle, "")                                                                          \
    X(dialogIncorrectMasterPassword, "")                                                                     \
    X(dialogUnderstoodExportButton, "")                                                                      \
    X(editPasswordDialogTitle, "")                                                                           \
    X(editText, "")                                                                                          \
    X(enableBiometricsDialogContent, "")                                                                     \
    X(enableBiometricsDialogNotNow, "")                                                                      \
    X(enableBiometricsDialogTitle, "")                                                                       \
    X(enableBiometricsDialogYesEnable, "")                                                                   \
    X(errorEmptyPassword, "")                                                                                \
    X(errorGeneric, "error")                                                                                 \
    X(errorIncorrectMasterPassword, "")                                                                      \
    X(errorLoadingCategories, "error")                                                                       \
    X(errorLoginConfigNotFound, "")                                                                          \
    X(errorLoginFailed, "error")                                                                             \
    X(exportSuccessMessage, "")                                                                              \
    X(exportVaultConfirm, "")                                                                                \
    X(fiveMinute, "")                                                                                        \
    X(generatePasswordText, "")                                                                              \
    X(goBackButton, "")                                                                                      \
    X(hideShowText, "")                                                                                      \
    X(homePasswordsSubtitle, "shown,total")                                                                  \
    X(homeScreenTitle, "")                                                                                   \
    X(importAnotherFileButton, "")                                                                           \
    X(importBackToSettingsButton, "")                                                                        \
    X(importCompletedTitle, "")                                                                              \
    X(importCsvFormatInstructions, "")                                                                       \
    X(importCsvFormatTitle, "")                                                                              \
    X(importDefaultSiteName, "")                                                                             \
    X(importDetailsAndErrors, "")                                                                            \
    X(importErrorCannotCreateCategory, "row,category")                                                       \
    X(importErrorCsvCompletelyEmpty, "")                                                                     \
    X(importErrorCsvEmptyOrHeaderOnly, "")                                                                   \
    X(importErrorGeneric, "error")                                                                           \
    X(importErrorMissingRequiredColumns, "")                                                                 \
    X(importErrorRowDbSave, "row,error")                                                                     \
    X(importErrorRowSkippedEmpty, "row")                                                                     \
    X(importErrorRowSkippedFormat, "row")                                                                    \
    X(importingFromFile, "fileName")                                                                         \
    X(importPasswordsTitle, "")                                                                              \
    X(importSuccessSummary, "imported,total")                                                                \
    X(importUnexpectedError, "")                                                                             \
    X(invalidCloudDataError, "")                                                                             \
    X(loginScreenTitle, "")                                                                                  \
    X(manageCategoriesScreenTitle, "")                                                                       \
    X(mandatoryFieldMessage, "")                                                                             \
    X(masterPasswordHint, "")                                                                                \
    X(masterPasswordLabel, "")                                                                               \
    X(missingConfigData, "")                                                                                 \
    X(modifiedText, "")                                                                                      \
    X(nameText, "")                                                                                          \
    X(never, "")                                                                                             \
    X(newCategory, "")                                                                                       \
    X(newPassword, "")                                                                                       \
    X(noCategoriesCreated, "")                                                                               \
    X(noCategotyText, "")                                                                                    \
    X(noPasswordsSaved, "")                                                                                  \
    X(noResultsFound, "")                                                                                    \
    X(notesLabelText, "")                                                                                    \
    X(notesText, "")                                                                                         \
    X(oneMinute, "")                                                                                         \
    X(passwordCopiedText, "")                                                                                \
    X(passwordEntryNoSite, "")                                                                               \
    X(passwordsDoNotMatchError, "")                                                                          \
    X(passwordText, "")                                                                                      \
    X(pleaseFillAllFieldsError, "")                                                                          \
    X(renameCategoryDialogTitle, "")                                                                         \
    X(renameTooltip, "")                                                                                     \
    X(restoreAndSyncButton, "")                                                                              \
    X(restoredDeviceName, "deviceName")                                                                      \
    X(restoreError, "error")                                                                                 \
    X(restoreScreenDescription, "")                                                                          \
    X(restoreScreenTitle, "")                                                                                \
    X(restoreVaultButton, "")                                                                                \
    X(save, "")                                                                                              \
    X(saveAndContinueButton, "")                                                                             \
    X(saveError, "error")                                                                                    \
    X(searchBySiteHint, "")                                                                                  \
    X(selectCsvFileButton, "")                                                                               \
    X(settingsAutoLock, "")                                                                                  \
    X(settingsAutoLockSubtitleAfter, "minutes")                                                              \
    X(settingsBiometricUnlock, "")                                                                           \
    X(settingsBiometricUnlockSubtitle, "")                                                                   \
    X(settingsButtonTooltip, "")                                                                             \
    X(settingsCloseAndResetVault, "")                                                                        \
    X(settingsExportVault, "")                                                                               \
    X(settingsExportVaultSubtitle, "")                                                                       \
    X(settingsImportFromCsv, "")                                                                             \
    X(settingsImportFromCsvSubtitle, "")                                                                     \
    X(settingsLockApp, "")                                                                                   \
    X(settingsLockAppSubtitle, "")                                                                           \
    X(settingsManageCategories, "")                                                                          \
    X(settingsManageCategoriesSubtitle, "")                                                                  \
    X(settingsSyncToken, "")                                                                                 \
    X(settingsSyncTokenSubtitleLoading, "")                                                                  \
    X(settingsSyncTokenSubtitleNotConfigured, "")                                                            \
    X(settingsSyncTokenSubtitleSaved, "")                                                                    \
    X(setupScreenDescription, "")                                                                            \
    X(setupScreenTitle, "")                                                                                  \
    X(strengthGood, "")                                                                                      \
    X(strengthStrong, "")                                                                                    \
    X(strengthVeryWeak, "")                                                                                  \
    X(strengthWeak, "")                                                                                      \
    X(syncButtonTooltip, "")                                                                                 \
    X(syncingMessage, "")                                                                                    \
    X(tenMinute, "")                                                                                         \
    X(threeMinute, "")                                                                                       \
    X(unlockButton, "")                                                                                      \
    X(urlOptional, "")                                                                                       \
    X(urlText, "")                                                                                           \
    X(usernameOrEmail, "")                                                                                   \
    X(userText, "")                                                                                          \
    X(vaultCreationError, "error")                                                                           \
    X(welcomeSubtitle, "")                                                                                   \
    X(welcomeTitle, "")

// One template per key, UTF-8. A language's table is written with designated initialisers, so a
// misspelt or misplaced key fails to compile; a missing one stays null and fails the catalogue
// check. Template notation:
//   {name}                                   the argument, inserted verbatim
//   {n, plural, =0{A} =1{B} other{C}}        a plural choice on integer n; {n} inside a case is n
// Every other character is literal (apostrophes and '#' included).
struct MessageTable
{
// Each expansion becomes one field named after the key, and the parameter string is dropped here.
// For example, X(confirmDeletionText, "site") yields const char *confirmDeletionText = nullptr;.
// The default member initialiser keeps MessageTable an aggregate, which is what lets language
// tables use designated initialisers. It also means any key a table leaves out reads as null
// rather than as an indeterminate pointer.
#define KELMORA_MESSAGE_FIELD(key, params) const char *key = nullptr;
    // Fields appear in the order of the key list, which is also the order that designated
    // initialisers in a language table must follow. The field macro is undefined right after this
    // expansion, so it stays local to the struct and the name cannot collide with later
    // expansions.
    KELMORA_MESSAGE_KEYS(KELMORA_MESSAGE_FIELD)
#undef KELMORA_MESSAGE_FIELD
};

// Describes one key without reference to any language. Code can walk all keys and read the same
// field from several tables in a single loop, without naming each key by hand.
struct MessageKeyInfo
{
    // Comes from stringising the key identifier, so it is always spelled exactly like the
    // MessageTable field; for homePasswordsSubtitle it is "homePasswordsSubtitle".
    const char *name;
    // The key list writes the names without spaces, e.g. "row,category" for
    // importErrorCannotCreateCategory. MessageTemplateShape::arguments is sorted, so this list
    // matches it element by element only after it is sorted too.
    const char *parameters; // comma-separated, in order; empty for none
    // Pointer to the matching data member, so table.*field yields that language's template or
    // null. The same pointer reads the same key from any MessageTable, which is how
    // TableLocalizations::_format can read the English table with the key it was given.
    const char *MessageTable::*field;
};

// std::array's deduction guide takes both the element type and the size from the initialisers, so
// the array grows with the key list without a hand-kept count. inline constexpr gives one
// definition shared by every translation unit that includes this header. Entries follow the key
// list order. Worked entry: X(importSuccessSummary, "imported,total") expands to
// MessageKeyInfo{"importSuccessSummary", "imported,total", &MessageTable::importSuccessSummary},
// plus a trailing comma that the braced list also accepts after the last entry.
inline constexpr std::array kMessageKeys = {
#define KELMORA_MESSAGE_INFO(key, params) MessageKeyInfo{#key, params, &MessageTable::key},
    KELMORA_MESSAGE_KEYS(KELMORA_MESSAGE_INFO)
#undef KELMORA_MESSAGE_INFO
};

// Declared extern const, so every translation unit refers to the single definition of each table
// instead of getting its own copy. As namespace-scope objects they exist for the whole run of the
// program, so any TableLocalizations built from one of them can keep reading it.
extern const MessageTable kMessagesDe;
// The fallback table: TableLocalizations::_format reads the same field from here whenever the
// selected table's field is null. Every other language's gaps therefore lean on this table being
// complete.
extern const MessageTable kMessagesEn;
// Which table goes with which locale name is decided where a TableLocalizations is constructed.
// formatMessage picks plural categories from that name, not from the table, so the two have to be
// paired consistently.
extern const MessageTable kMessagesEs;
// The tables are const and formatMessage takes const char*, so templates are fixed at compile time
// and are only ever read.
extern const MessageTable kMessagesFr;
extern const MessageTable kMessagesJa;
// A further language needs its table declared here and defined with designated initialisers over
// the same fields.
extern const MessageTable kMessagesPt;
