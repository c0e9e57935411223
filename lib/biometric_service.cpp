/*
 * Wraps a LocalAuthenticator for device checks and prompts, and keeps the biometric master
 * password in a ProtectedStore. The on/off flag lives in the PreferenceStore. The support check
 * and authenticate() swallow every failure into false and log it. enable, disable and the
 * stored-password read let errors from the stores reach the caller.
 */
#include "biometric_service.h"

#include "preference_keys.h"
#include "preference_store.h"
#include "protected_store.h"

#include <QDebug>

// Delegates to the injecting constructor with the platform's authenticator.
BiometricService::BiometricService()
    : BiometricService(createLocalAuthenticator())
{}

BiometricService::BiometricService(std::shared_ptr<LocalAuthenticator> authenticator)
    : _authenticator(std::move(authenticator))
    , _protectedStore(std::make_shared<ProtectedStore>())
{}

BiometricService::~BiometricService() = default;

QCoro::Task<bool> BiometricService::isSupported() const
{
    // Copies the shared pointer into the coroutine frame, so the authenticator stays alive while
    // suspended even if the service is destroyed.
    const auto authenticator = _authenticator;
    try {
        const bool supported = co_await authenticator->isDeviceSupported();
        qDebug().noquote() << QStringLiteral("Dispositivo soportado: ") +
                                  (supported ? QStringLiteral("true") : QStringLiteral("false"));
        co_return supported;
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Error al comprobar el soporte: ") + QString::fromUtf8(e.what());
        co_return false;
    }
}

QCoro::Task<bool> BiometricService::authenticate(QString reason) const
{
    const auto authenticator = _authenticator;
    qDebug().noquote() << QStringLiteral("Iniciando autenticación biométrica con motivo: \"%1\"").arg(reason);
    try {
        const bool verified = co_await authenticator->authenticate(reason);
        qDebug().noquote() << QStringLiteral("Resultado de la autenticación: ") +
                                  (verified ? QStringLiteral("true") : QStringLiteral("false"));
        co_return verified;
    } catch (const LocalAuthPlatformError &e) {
        qDebug().noquote() << QStringLiteral("ERROR de Plataforma durante la autenticación: ") + e.code() +
                                  QStringLiteral(" - ") + e.message();
        co_return false;
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("ERROR General durante la autenticación: ") +
                                  QString::fromUtf8(e.what());
        co_return false;
    }
}

QCoro::Task<> BiometricService::enableBiometrics(QString masterPassword) const
{
    // Holds its own reference to the store for the whole coroutine, for the same reason as the
    // authenticator copy.
    const auto store = _protectedStore;
    // The password is written before the flag, so a failed write throws and leaves the flag as it
    // was.
    co_await store->write(PreferenceKeys::masterPasswordForBiometric, masterPassword);
    PreferenceStore *prefs = co_await PreferenceStore::instance();
    co_await prefs->setBool(PreferenceKeys::isBiometricEnabled, true);
}

QCoro::Task<> BiometricService::disableBiometrics() const
{
    const auto store = _protectedStore;
    // The secret is removed before the flag is cleared; if removal throws, the flag stays on.
    co_await store->remove(PreferenceKeys::masterPasswordForBiometric);
    PreferenceStore *prefs = co_await PreferenceStore::instance();
    co_await prefs->setBool(PreferenceKeys::isBiometricEnabled, false);
}

QCoro::Task<bool> BiometricService::isBiometricEnabled() const
{
    PreferenceStore *prefs = co_await PreferenceStore::instance();
    // A missing preference counts as disabled.
    co_return prefs->getBool(PreferenceKeys::isBiometricEnabled).value_or(false);
}

QCoro::Task<std::optional<QString>> BiometricService::getStoredMasterPassword() const
{
    const auto store = _protectedStore;
    co_return co_await store->read(PreferenceKeys::masterPasswordForBiometric);
}
