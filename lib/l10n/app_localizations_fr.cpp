/*
 * Supplies the French message catalogue as one MessageTable of UTF-8 templates, registered with
 * TableLocalizations under the locale code "fr" by the constructor below. Placeholders and plural
 * choices follow the notation parsed by formatMessage, where an exact "=n" case is tried before
 * the ICU category, which matters because French rules put both 0 and 1 in "one". Trace of
 * homePasswordsSubtitle: total 0 takes "=0", giving "0 mot de passe" before any category is asked;
 * total 2 has no exact case and falls to "other", giving "2 mots de passe". In
 * importSuccessSummary the choice only picks the noun and {total} appears again after it, so
 * imported 3 and total 4 render "3 mots de passe sur 4 importés avec succès.". Designators must
 * keep MessageTable's member order.
 */
#include "l10n/app_localizations_fr.h"

// French, addressing the user as "vous"; a space before ":", "?" and "!" as French typesetting has it.

const MessageTable kMessagesFr = {
    .addButtonTooltip = "Ajouter un mot de passe ➕",
    .addPasswordDialogTitle = "Ajouter un nouveau mot de passe",
    .apiTokenLabel = "Jeton d'API 🔑",
    .biometricPrompt = "Déverrouillez pour accéder à vos mots de passe 🔐",
    .biometricsEnabledMessage = "Déverrouillage biométrique activé ! ✅",
    .biometricUnlockTooltip = "Déverrouiller par biométrie 🔑",
    .cancelButton = "Annuler ❌",
    .cancelText = "Annuler",
    .categoryFilterAll = "Toutes",
    .categotyText = "Catégorie",
    .clearSearchButtonTooltip = "Effacer la recherche ✖️",
    .closeText = "Fermer",
    .closeVaultErrorMessage = "Erreur lors de la fermeture du coffre : ❌ {error}",
    .cloudConnectErrorMessage = "Erreur de connexion : ❌ {error}",
    .cloudConnectSuccessMessage = "Connexion au cloud réussie ! 🌐",
    .confirmDeletionText =
        "Voulez-vous vraiment supprimer le mot de passe de {site} ? Cette action est irréversible. ⚠️",
    .confirmDeletionTitle = "Confirmer la suppression ❗",
    .confirmMasterPassword = "Confirmez votre mot de passe maître",
    .confirmPasswordLabel = "Confirmer le mot de passe 🔑",
    .copyText = "Copier 📋",
    .createdText = "Créé",
    .createNewVaultButton = "Créer un nouveau coffre 🗄️",
    .deleteCategoryDialogContent = "Voulez-vous vraiment supprimer la catégorie « {category} » ? Les mots de "
                                   "passe associés n'auront plus de catégorie. ❌",
    .deleteCategoryDialogTitle = "Supprimer la catégorie",
    .deleteText = "Supprimer 🗑️",
    .detailsText = "Détails",
    .dialogApiTokenHint = "Collez votre jeton ici",
    .dialogApiTokenLabel = "Jeton",
    .dialogApiTokenTitle = "Configurer le jeton d'API",
    .dialogAuthForBiometrics = "Confirmez votre identité pour activer le déverrouillage biométrique 🔐",
    .dialogCloseAndWipeButton = "Fermer et effacer les données 🔥",
    .dialogCloseVaultContent = "Cette action supprimera définitivement toutes les données de ce coffre sur "
                               "votre appareil (mots de passe et paramètres).\n"
                               "\n"
                               "Vos données dans le cloud ne seront pas affectées.\n"
                               "\n"
                               "Voulez-vous vraiment continuer ? ❌",
    .dialogCloseVaultTitle = "Fermer le coffre ? ❌",
    .dialogConfirmButton = "Confirmer ✅",
    .dialogConnectAndSaveButton = "Se connecter et enregistrer",
    .dialogEnableButton = "Activer ▶️",
    .dialogExportWarningContent =
        "Vous êtes sur le point de créer une copie non chiffrée de l'intégralité de votre coffre.\n"
        "\n"
        "Ce fichier pourra être lu par n'importe qui. Conservez-le en lieu sûr et supprimez-le dès que vous "
        "n'en avez plus besoin. ⚠️",
    .dialogExportWarningTitle = "Avertissement de sécurité ⚠️",
    .dialogIncorrectMasterPassword = "Mot de passe maître incorrect. ❌",
    .dialogUnderstoodExportButton = "Compris, exporter ✅",
    .editPasswordDialogTitle = "Modifier le mot de passe",
    .editText = "Modifier",
    .enableBiometricsDialogContent = "Voulez-vous utiliser votre empreinte digitale ou votre visage pour "
                                     "accéder plus rapidement à votre coffre ?",
    .enableBiometricsDialogNotNow = "Pas maintenant",
    .enableBiometricsDialogTitle = "Activer le déverrouillage biométrique ?",
    .enableBiometricsDialogYesEnable = "Oui, activer",
    .errorEmptyPassword = "Le mot de passe ne peut pas être vide. ❌",
    .errorGeneric = "Erreur : ❌ {error}",
    .errorIncorrectMasterPassword = "Le mot de passe maître est incorrect. ❌",
    .errorLoadingCategories = "Erreur lors du chargement des catégories : ❌ {error}",
    .errorLoginConfigNotFound =
        "Données de configuration introuvables. Veuillez d'abord configurer le coffre. ❌",
    .errorLoginFailed = "Échec de la connexion : ❌ {error}",
    .exportSuccessMessage = "Coffre exporté avec succès. ✅",
    .exportVaultConfirm = "Confirmez votre identité pour exporter",
    .fiveMinute = "5 minutes",
    .generatePasswordText = "Générer un mot de passe",
    .goBackButton = "<— Retour",
    .hideShowText = "Afficher / masquer le mot de passe",
    .homePasswordsSubtitle =
        "{shown} sur {total, plural, =0{0 mot de passe} =1{1 mot de passe} other{{total} mots de passe}}",
    .homeScreenTitle = "Mon coffre 🗄️",
    .importAnotherFileButton = "Importer un autre fichier",
    .importBackToSettingsButton = "Retour aux paramètres",
    .importCompletedTitle = "Importation terminée ✅",
    .importCsvFormatInstructions =
        "Le fichier doit comporter une ligne d'en-tête avec les noms de colonnes suivants :\\n• site "
        "(obligatoire)\\n• username (obligatoire)\\n• password (obligatoire)\\n• url (facultatif)\\n• notes "
        "(facultatif)\\n• category (facultatif)",
    .importCsvFormatTitle = "Format du fichier CSV 📄",
    .importDefaultSiteName = "Importé (sans site)",
    .importDetailsAndErrors = "Détails / erreurs : ⚠️",
    .importErrorCannotCreateCategory =
        "Ligne {row} : Impossible de créer la catégorie '{category}'. ⚠️",
    .importErrorCsvCompletelyEmpty = "Le fichier CSV est entièrement vide. ❌",
    .importErrorCsvEmptyOrHeaderOnly = "Le fichier CSV est vide ou ne contient que la ligne d'en-tête. ❌",
    .importErrorGeneric = "Une erreur inattendue s'est produite lors du traitement du fichier : ❌ {error}",
    .importErrorMissingRequiredColumns =
        "Le fichier CSV doit contenir au moins les colonnes : 'site', 'username', 'password'. ❌",
    .importErrorRowDbSave =
        "Ligne {row} : Erreur lors de l'enregistrement dans la base de données : ❌ {error}",
    .importErrorRowSkippedEmpty = "Ligne {row} : Ignorée car elle était entièrement vide. ⚠️",
    .importErrorRowSkippedFormat =
        "Ligne {row} : Ignorée en raison d'un format incorrect ou de colonnes manquantes. ⚠️",
    .importingFromFile = "Importation depuis « {fileName} »...",
    .importPasswordsTitle = "Importer des mots de passe 📥",
    .importSuccessSummary = "{imported} {total, plural, =0{mots de passe} =1{mot de passe} other{mots de "
                            "passe}} sur {total} importés avec succès.",
    .importUnexpectedError = "Une erreur inattendue s'est produite. ❌",
    .invalidCloudDataError = "Données de configuration non valides reçues du cloud. Veuillez réessayer. ❌",
    .loginScreenTitle = "Déverrouiller le coffre 🔓",
    .manageCategoriesScreenTitle = "Gérer les catégories 🗂️",
    .mandatoryFieldMessage = "Veuillez remplir les champs obligatoires. ❌",
    .masterPasswordHint = "Saisissez votre mot de passe maître ou utilisez la biométrie. 🔑",
    .masterPasswordLabel = "Mot de passe maître 🔑",
    .missingConfigData = "Une erreur s'est produite, veuillez redémarrer l'application ❌",
    .modifiedText = "Modifié",
    .nameText = "Nom / site",
    .never = "Jamais",
    .newCategory = "Nouvelle catégorie",
    .newPassword = "Nouveau mot de passe",
    .noCategoriesCreated = "Vous n'avez encore créé aucune catégorie. ❌",
    .noCategotyText = "Sans catégorie",
    .noPasswordsSaved = "Votre coffre est vide.\n"
                        "Appuyez sur le bouton + pour ajouter un mot de passe. ➕",
    .noResultsFound = "Aucun mot de passe trouvé 🔍",
    .notesLabelText = "Notes (facultatif)",
    .notesText = "Notes",
    .oneMinute = "1 minute",
    .passwordCopiedText = "Mot de passe copié ✅",
    .passwordEntryNoSite = "Entrée sans titre",
    .passwordsDoNotMatchError = "Les mots de passe ne correspondent pas. ❌",
    .passwordText = "Mot de passe",
    .pleaseFillAllFieldsError = "Veuillez remplir tous les champs. ❌",
    .renameCategoryDialogTitle = "Renommer la catégorie",
    .renameTooltip = "Renommer ✏️",
    .restoreAndSyncButton = "Restaurer et synchroniser 🔄",
    .restoredDeviceName = "Appareil restauré ({deviceName}) 📱",
    .restoreError = "Erreur lors de la restauration : ❌ {error}",
    .restoreScreenDescription =
        "Saisissez votre jeton d'API et votre mot de passe maître pour synchroniser cet appareil. 🔄 \n"
        " ",
    .restoreScreenTitle = "Restaurer depuis le cloud ☁️",
    .restoreVaultButton = "Restaurer le coffre (cloud) ☁️",
    .save = "Enregistrer ✅",
    .saveAndContinueButton = "Enregistrer et continuer ✅",
    .saveError = "Impossible d'enregistrer les modifications : ❌ {error}",
    .searchBySiteHint = "Rechercher des mots de passe... 🔎",
    .selectCsvFileButton = "Sélectionner un fichier .csv",
    .settingsAutoLock = "Verrouillage automatique après inactivité ⏱️",
    .settingsAutoLockSubtitleAfter = "Après {minutes, plural, =1{1 minute} other{{minutes} minutes}} ⏱️",
    .settingsBiometricUnlock = "Déverrouillage biométrique 🔒",
    .settingsBiometricUnlockSubtitle = "Utilisez votre empreinte digitale ou votre visage pour déverrouiller",
    .settingsButtonTooltip = "Paramètres ⚙️",
    .settingsCloseAndResetVault = "Fermer le coffre et réinitialiser ❌",
    .settingsExportVault = "Exporter le coffre en CSV 📤",
    .settingsExportVaultSubtitle = "Créer une sauvegarde non chiffrée",
    .settingsImportFromCsv = "Importer depuis un CSV 📥",
    .settingsImportFromCsvSubtitle = "Ajouter des mots de passe depuis un fichier .csv",
    .settingsLockApp = "Verrouiller l'application 🔒",
    .settingsLockAppSubtitle = "Revenir à l'écran de déverrouillage",
    .settingsManageCategories = "Gérer les catégories 🗂️",
    .settingsManageCategoriesSubtitle = "Renommer et supprimer vos catégories",
    .settingsSyncToken = "Jeton de synchronisation (API)",
    .settingsSyncTokenSubtitleLoading = "Chargement...",
    .settingsSyncTokenSubtitleNotConfigured = "Obtenez un jeton sur ",
    .settingsSyncTokenSubtitleSaved = "Jeton enregistré ✅",
    .setupScreenDescription = "Créez un mot de passe maître. Ce sera le seul que vous devrez retenir. 🔑",
    .setupScreenTitle = "Créez votre mot de passe maître 🔑",
    .strengthGood = "Bon",
    .strengthStrong = "Fort",
    .strengthVeryWeak = "Très faible",
    .strengthWeak = "Faible",
    .syncButtonTooltip = "Synchroniser 🔄",
    .syncingMessage = "Synchronisation... 🔄",
    .tenMinute = "10 minutes",
    .threeMinute = "3 minutes",
    .unlockButton = "Déverrouiller 🔓",
    .urlOptional = "URL (facultatif)",
    .urlText = "URL",
    .usernameOrEmail = "Nom d'utilisateur / e-mail",
    .userText = "Nom d'utilisateur",
    .vaultCreationError = "Impossible de créer le coffre : ❌ {error}",
    .welcomeSubtitle = "Votre gestionnaire de mots de passe sûr et facile à utiliser.",
    .welcomeTitle = "Bienvenue dans\n"
                    "Kelmora \n"
                    "🔐",
};

// Pairs kMessagesFr with the code "fr"; as a namespace-scope object with static storage duration,
// the table outlives every instance. The code is a plain ASCII tag, which is what pluralCategory
// needs when it turns a locale name into Latin-1 bytes for ICU. Every instance is built from the
// same table, since the constructor takes no arguments.
AppLocalizationsFr::AppLocalizationsFr()
    : TableLocalizations(QStringLiteral("fr"), kMessagesFr)
{}
