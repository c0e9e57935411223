#pragma once

#include <QString>

// Every key of the preference store and the protected store.
namespace PreferenceKeys {
inline const QString isSetupComplete = QStringLiteral("is_setup_complete");          // bool
inline const QString masterSalt = QStringLiteral("master_salt");                     // Base64 text
inline const QString masterHash = QStringLiteral("master_hash");                     // Base64 text
inline const QString deviceId = QStringLiteral("device_id");                         // text
inline const QString apiToken = QStringLiteral("api_token");                         // encrypted field
inline const QString lastSyncTimestamp = QStringLiteral("last_sync_timestamp");      // text
inline const QString isBiometricEnabled = QStringLiteral("is_biometric_enabled");    // bool
inline const QString autoLockMinutes = QStringLiteral("auto_lock_minutes");          // int
// Protected store.
inline const QString masterPasswordForBiometric = QStringLiteral("master_password_for_biometric");
} // namespace PreferenceKeys
