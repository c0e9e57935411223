#pragma once

// SettingsScreen: the page of vault-wide actions, opened from the main screen with the
// vault key. Rows, in order: lock, categories, [sync token], [import, export], auto-lock,
// [biometric switch], close vault, version. Rows in brackets belong to their features and
// are added by them at their place in the constructor (see _appendRow).

#include "secure_buffer.h"
#include "ui/page.h"

#include <QCoro/QCoroTask>

class QVBoxLayout;
class SettingsRow;

class SettingsScreen : public Page
{
    Q_OBJECT
public:
    explicit SettingsScreen(VaultKey vaultKey, QWidget *parent = nullptr);

    const VaultKey &vaultKey() const { return _vaultKey; }
    int autoLockMinutes() const { return _autoLockMinutes; }
    bool isAutoLockSettingLoaded() const { return _autoLockLoaded; }

    // "Versión <version> (Build <number>)" from the app's build, or the fixed text that
    // says it could not be read.
    static QString versionText();

    QCoro::Task<> _loadAutoLockSetting();
    QCoro::Task<> _showAutoLockDialog();
    QCoro::Task<> _showCloseVaultConfirmationDialog();

Q_SIGNALS:
    void autoLockSettingLoaded();
    void autoLockSettingChanged(int minutes);

protected:
    void changeEvent(QEvent *event) override;

private:
    // Appends a row, with the thin divider that separates rows, to the list.
    SettingsRow *_appendRow(Icons::Name icon, const QString &objectName);
    void _retranslate();
    void _lockApp();
    void _openCategories();

    const VaultKey _vaultKey;
    int _autoLockMinutes = 5;
    bool _autoLockLoaded = false;

    QVBoxLayout *_list;
    SettingsRow *_lockRow;
    SettingsRow *_categoriesRow;
    SettingsRow *_autoLockRow;
    SettingsRow *_closeVaultRow;
    SettingsRow *_versionRow;
};
