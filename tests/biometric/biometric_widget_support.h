#pragma once

// Shared by the biometric widget tests, which run under tests/support/with-fprintd-mock
// and tests/support/with-keyring: a real settings or unlock screen, the real prompt,
// the real protected store, fprintd mocked on a private bus.

#include "biometric/fprintd_mock_control.h"
#include "crypto_service.h"
#include "fingerprint_prompt_dialog.h"
#include "preference_keys.h"
#include "support/await_task.h"
#include "vault/vault_test_support.h"

#include <QLabel>
#include <QPushButton>

namespace BiometricTest {

// The stored master salt and verification hash of a vault whose password is `password`.
struct MasterRecord
{
    QString salt;
    QString hash;

    static MasterRecord forPassword(const QString &password)
    {
        const QByteArray salt = CryptoService().generateSalt();
        const SecureBuffer key = CryptoService::deriveKeySync(password, salt);
        return {QString::fromLatin1(salt.toBase64()),
                QString::fromLatin1(CryptoService::hashKeySync(key).toBase64())};
    }

    void store() const
    {
        PreferenceStore *preferences = QCoro::waitFor(PreferenceStore::instance());
        QCoro::waitFor(preferences->setString(PreferenceKeys::masterSalt, salt));
        QCoro::waitFor(preferences->setString(PreferenceKeys::masterHash, hash));
        QCoro::waitFor(preferences->setBool(PreferenceKeys::isSetupComplete, true));
    }
};

inline FingerprintPromptDialog *prompt()
{
    return VaultTest::openDialog<FingerprintPromptDialog>();
}

inline QString promptReason(FingerprintPromptDialog *dialog)
{
    auto *label = dialog->findChild<QLabel *>(QStringLiteral("fingerprintReason"));
    return label ? label->text() : QString();
}

} // namespace BiometricTest

// main() of each biometric widget test: isolated HOME, offscreen app, theme, catalogue,
// and the real fingerprint prompt.
#define BIOMETRIC_TEST_MAIN(TestClass)                                                                       \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        VaultTest::isolateHome();                                                                            \
        QApplication app(argc, argv);                                                                        \
        QCoreApplication::setApplicationName(QStringLiteral("kelmora"));                                     \
        QCoreApplication::setOrganizationName(QStringLiteral("Kelmora"));                                    \
        Theme::apply(app);                                                                                   \
        VaultTest::installCatalogue();                                                                       \
        FingerprintPromptDialog::install();                                                                  \
        TestClass test;                                                                                      \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
