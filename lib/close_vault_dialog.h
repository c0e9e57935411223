#pragma once

// The confirmation before the vault is closed and every local trace of it wiped.

#include "ui/dialogs.h"

class CloseVaultDialog : public AppDialog
{
    Q_OBJECT
public:
    explicit CloseVaultDialog(QWidget *parent);
};
