/*
 * Supplies the German message catalogue: one MessageTable filled by designated initializers, each
 * field a UTF-8 template, and a constructor that hands the table to TableLocalizations under the
 * locale code "de". Templates may hold {name} placeholders and plural choices in the notation
 * formatMessage reads; a choice without an 'other' case fails to parse, and formatMessage then
 * returns the raw template. C++ requires designators in the order MessageTable declares its
 * members, so a new entry must sit in that same position here. Trace of homePasswordsSubtitle:
 * total 1 hits the exact "=1" case, giving "… von 1 Passwort"; total 5 has no "=5" case, and ICU's
 * German category "other" gives "5 Passwörtern".
 */
#include "l10n/app_localizations_de.h"

// German, addressing the user as "Sie".

const MessageTable kMessagesDe = {
    .addButtonTooltip = "Passwort hinzufügen ➕",
    .addPasswordDialogTitle = "Neues Passwort hinzufügen",
    .apiTokenLabel = "API-Token 🔑",
    .biometricPrompt = "Entsperren, um auf Ihre Passwörter zuzugreifen 🔐",
    .biometricsEnabledMessage = "Biometrisches Entsperren aktiviert! ✅",
    .biometricUnlockTooltip = "Biometrisch entsperren 🔑",
    .cancelButton = "Abbrechen ❌",
    .cancelText = "Abbrechen",
    .categoryFilterAll = "Alle",
    .categotyText = "Kategorie",
    .clearSearchButtonTooltip = "Suche löschen ✖️",
    .closeText = "Schließen",
    .closeVaultErrorMessage = "Fehler beim Schließen des Tresors: ❌ {error}",
    .cloudConnectErrorMessage = "Fehler beim Verbinden: ❌ {error}",
    .cloudConnectSuccessMessage = "Erfolgreich mit der Cloud verbunden! 🌐",
    .confirmDeletionText = "Möchten Sie das Passwort für {site} wirklich löschen? Diese Aktion kann nicht "
                           "rückgängig gemacht werden. ⚠️",
    .confirmDeletionTitle = "Löschen bestätigen ❗",
    .confirmMasterPassword = "Bestätigen Sie Ihr Master-Passwort",
    .confirmPasswordLabel = "Passwort bestätigen 🔑",
    .copyText = "Kopieren 📋",
    .createdText = "Erstellt",
    .createNewVaultButton = "Neuen Tresor erstellen 🗄️",
    .deleteCategoryDialogContent = "Möchten Sie die Kategorie „{category}“ wirklich löschen? Zugehörige "
                                   "Passwörter bleiben dann ohne Kategorie. ❌",
    .deleteCategoryDialogTitle = "Kategorie löschen",
    .deleteText = "Löschen 🗑️",
    .detailsText = "Details",
    .dialogApiTokenHint = "Fügen Sie Ihr Token hier ein",
    .dialogApiTokenLabel = "Token",
    .dialogApiTokenTitle = "API-Token konfigurieren",
    .dialogAuthForBiometrics =
        "Bestätigen Sie Ihre Identität, um das biometrische Entsperren zu aktivieren 🔐",
    .dialogCloseAndWipeButton = "Schließen und Daten löschen 🔥",
    .dialogCloseVaultContent = "Diese Aktion löscht alle Daten dieses Tresors dauerhaft von Ihrem Gerät "
                               "(Passwörter und Einstellungen).\n"
                               "\n"
                               "Ihre Daten in der Cloud sind davon nicht betroffen.\n"
                               "\n"
                               "Möchten Sie wirklich fortfahren? ❌",
    .dialogCloseVaultTitle = "Tresor schließen? ❌",
    .dialogConfirmButton = "Bestätigen ✅",
    .dialogConnectAndSaveButton = "Verbinden und speichern",
    .dialogEnableButton = "Aktivieren ▶️",
    .dialogExportWarningContent =
        "Sie sind dabei, eine unverschlüsselte Kopie Ihres gesamten Tresors zu erstellen.\n"
        "\n"
        "Diese Datei kann von jedem gelesen werden. Bewahren Sie sie an einem sicheren Ort auf und löschen "
        "Sie sie, sobald Sie sie nicht mehr benötigen. ⚠️",
    .dialogExportWarningTitle = "Sicherheitswarnung ⚠️",
    .dialogIncorrectMasterPassword = "Falsches Master-Passwort. ❌",
    .dialogUnderstoodExportButton = "Verstanden, exportieren ✅",
    .editPasswordDialogTitle = "Passwort bearbeiten",
    .editText = "Bearbeiten",
    .enableBiometricsDialogContent = "Möchten Sie Ihren Fingerabdruck oder Ihr Gesicht verwenden, um "
                                     "schneller auf Ihren Tresor zuzugreifen?",
    .enableBiometricsDialogNotNow = "Jetzt nicht",
    .enableBiometricsDialogTitle = "Biometrisches Entsperren aktivieren?",
    .enableBiometricsDialogYesEnable = "Ja, aktivieren",
    .errorEmptyPassword = "Das Passwort darf nicht leer sein. ❌",
    .errorGeneric = "Fehler: ❌ {error}",
    .errorIncorrectMasterPassword = "Das Master-Passwort ist falsch. ❌",
    .errorLoadingCategories = "Fehler beim Laden der Kategorien: ❌ {error}",
    .errorLoginConfigNotFound =
        "Keine Konfigurationsdaten gefunden. Bitte richten Sie zuerst den Tresor ein. ❌",
    .errorLoginFailed = "Anmeldung fehlgeschlagen: ❌ {error}",
    .exportSuccessMessage = "Tresor erfolgreich exportiert. ✅",
    .exportVaultConfirm = "Bestätigen Sie Ihre Identität für den Export",
    .fiveMinute = "5 Minuten",
    .generatePasswordText = "Passwort generieren",
    .goBackButton = "<— Zurück",
    .hideShowText = "Passwort anzeigen / verbergen",
    .homePasswordsSubtitle =
        "{shown} von {total, plural, =0{0 Passwörtern} =1{1 Passwort} other{{total} Passwörtern}}",
    .homeScreenTitle = "Mein Tresor 🗄️",
    .importAnotherFileButton = "Weitere Datei importieren",
    .importBackToSettingsButton = "Zurück zu den Einstellungen",
    .importCompletedTitle = "Import abgeschlossen ✅",
    .importCsvFormatInstructions =
        "Die Datei muss eine Kopfzeile mit den folgenden Spaltennamen haben:\\n• site (erforderlich)\\n• "
        "username (erforderlich)\\n• password (erforderlich)\\n• url (optional)\\n• notes (optional)\\n• "
        "category (optional)",
    .importCsvFormatTitle = "CSV-Dateiformat 📄",
    .importDefaultSiteName = "Importiert (ohne Website)",
    .importDetailsAndErrors = "Details / Fehler: ⚠️",
    .importErrorCannotCreateCategory =
        "Zeile {row}: Kategorie '{category}' konnte nicht erstellt werden. ⚠️",
    .importErrorCsvCompletelyEmpty = "Die CSV-Datei ist vollständig leer. ❌",
    .importErrorCsvEmptyOrHeaderOnly = "Die CSV-Datei ist leer oder enthält nur die Kopfzeile. ❌",
    .importErrorGeneric = "Beim Verarbeiten der Datei ist ein unerwarteter Fehler aufgetreten: ❌ {error}",
    .importErrorMissingRequiredColumns =
        "Die CSV-Datei muss mindestens die Spalten 'site', 'username' und 'password' enthalten. ❌",
    .importErrorRowDbSave = "Zeile {row}: Fehler beim Speichern in der Datenbank: ❌ {error}",
    .importErrorRowSkippedEmpty = "Zeile {row}: Übersprungen, da sie vollständig leer war. ⚠️",
    .importErrorRowSkippedFormat =
        "Zeile {row}: Übersprungen wegen falschen Formats oder fehlender Spalten. ⚠️",
    .importingFromFile = "Import aus „{fileName}“...",
    .importPasswordsTitle = "Passwörter importieren 📥",
    .importSuccessSummary = "{imported} von {total, plural, =0{0 Passwörtern} =1{1 Passwort} other{{total} "
                            "Passwörtern}} erfolgreich importiert.",
    .importUnexpectedError = "Ein unerwarteter Fehler ist aufgetreten. ❌",
    .invalidCloudDataError =
        "Ungültige Konfigurationsdaten aus der Cloud erhalten. Bitte versuchen Sie es erneut. ❌",
    .loginScreenTitle = "Tresor entsperren 🔓",
    .manageCategoriesScreenTitle = "Kategorien verwalten 🗂️",
    .mandatoryFieldMessage = "Bitte füllen Sie die Pflichtfelder aus. ❌",
    .masterPasswordHint = "Geben Sie Ihr Master-Passwort ein oder nutzen Sie die Biometrie. 🔑",
    .masterPasswordLabel = "Master-Passwort 🔑",
    .missingConfigData = "Ein Fehler ist aufgetreten. Bitte starten Sie die Anwendung neu ❌",
    .modifiedText = "Geändert",
    .nameText = "Name / Website",
    .never = "Nie",
    .newCategory = "Neue Kategorie",
    .newPassword = "Neues Passwort",
    .noCategoriesCreated = "Sie haben noch keine Kategorien erstellt. ❌",
    .noCategotyText = "Keine Kategorie",
    .noPasswordsSaved = "Ihr Tresor ist leer.\n"
                        "Tippen Sie auf die Schaltfläche +, um ein Passwort hinzuzufügen. ➕",
    .noResultsFound = "Keine Passwörter gefunden 🔍",
    .notesLabelText = "Notizen (optional)",
    .notesText = "Notizen",
    .oneMinute = "1 Minute",
    .passwordCopiedText = "Passwort kopiert ✅",
    .passwordEntryNoSite = "Unbenannter Eintrag",
    .passwordsDoNotMatchError = "Die Passwörter stimmen nicht überein. ❌",
    .passwordText = "Passwort",
    .pleaseFillAllFieldsError = "Bitte füllen Sie alle Felder aus. ❌",
    .renameCategoryDialogTitle = "Kategorie umbenennen",
    .renameTooltip = "Umbenennen ✏️",
    .restoreAndSyncButton = "Wiederherstellen und synchronisieren 🔄",
    .restoredDeviceName = "Wiederhergestelltes Gerät ({deviceName}) 📱",
    .restoreError = "Fehler bei der Wiederherstellung: ❌ {error}",
    .restoreScreenDescription =
        "Geben Sie Ihr API-Token und Ihr Master-Passwort ein, um dieses Gerät zu synchronisieren. 🔄 \n"
        " ",
    .restoreScreenTitle = "Aus der Cloud wiederherstellen ☁️",
    .restoreVaultButton = "Tresor wiederherstellen (Cloud) ☁️",
    .save = "Speichern ✅",
    .saveAndContinueButton = "Speichern und fortfahren ✅",
    .saveError = "Änderungen konnten nicht gespeichert werden: ❌ {error}",
    .searchBySiteHint = "Passwörter durchsuchen... 🔎",
    .selectCsvFileButton = ".csv-Datei auswählen",
    .settingsAutoLock = "Automatisch sperren bei Inaktivität ⏱️",
    .settingsAutoLockSubtitleAfter = "Nach {minutes, plural, =1{1 Minute} other{{minutes} Minuten}} ⏱️",
    .settingsBiometricUnlock = "Biometrisches Entsperren 🔒",
    .settingsBiometricUnlockSubtitle = "Mit Fingerabdruck oder Gesicht entsperren",
    .settingsButtonTooltip = "Einstellungen ⚙️",
    .settingsCloseAndResetVault = "Tresor schließen und zurücksetzen ❌",
    .settingsExportVault = "Tresor als CSV exportieren 📤",
    .settingsExportVaultSubtitle = "Eine unverschlüsselte Sicherung erstellen",
    .settingsImportFromCsv = "Aus CSV importieren 📥",
    .settingsImportFromCsvSubtitle = "Passwörter aus einer .csv-Datei hinzufügen",
    .settingsLockApp = "Anwendung sperren 🔒",
    .settingsLockAppSubtitle = "Zurück zum Entsperrbildschirm",
    .settingsManageCategories = "Kategorien verwalten 🗂️",
    .settingsManageCategoriesSubtitle = "Kategorien umbenennen und löschen",
    .settingsSyncToken = "Synchronisierungstoken (API)",
    .settingsSyncTokenSubtitleLoading = "Wird geladen...",
    .settingsSyncTokenSubtitleNotConfigured = "Token erhältlich unter ",
    .settingsSyncTokenSubtitleSaved = "Token gespeichert ✅",
    .setupScreenDescription =
        "Erstellen Sie ein Master-Passwort. Es ist das einzige, das Sie sich merken müssen. 🔑",
    .setupScreenTitle = "Master-Passwort erstellen 🔑",
    .strengthGood = "Gut",
    .strengthStrong = "Stark",
    .strengthVeryWeak = "Sehr schwach",
    .strengthWeak = "Schwach",
    .syncButtonTooltip = "Synchronisieren 🔄",
    .syncingMessage = "Wird synchronisiert... 🔄",
    .tenMinute = "10 Minuten",
    .threeMinute = "3 Minuten",
    .unlockButton = "Entsperren 🔓",
    .urlOptional = "URL (optional)",
    .urlText = "URL",
    .usernameOrEmail = "Benutzername / E-Mail",
    .userText = "Benutzername",
    .vaultCreationError = "Tresor konnte nicht erstellt werden: ❌ {error}",
    .welcomeSubtitle = "Ihr sicherer und einfach zu bedienender Passwort-Manager.",
    .welcomeTitle = "Willkommen bei\n"
                    "Kelmora \n"
                    "🔐",
};

// Binds the table to the code "de". If that code reaches pluralCategory, it is converted to
// Latin-1 bytes to name an ICU locale, so it has to stay a plain ASCII tag. kMessagesDe has static
// storage duration at namespace scope, so it exists for the whole run whatever the base class
// keeps of it. The constructor takes no arguments, so every instance carries the same strings.
AppLocalizationsDe::AppLocalizationsDe()
    : TableLocalizations(QStringLiteral("de"), kMessagesDe)
{}
