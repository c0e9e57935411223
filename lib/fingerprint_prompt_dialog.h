#pragma once

// The small modal prompt shown while fprintd waits for a finger: the reason the app
// gives as its main text, and a cancel button. Cancel, Escape and the window's close
// button all cancel the verification. The fingerprint backend lives in the core and
// cannot draw; install() hands it this prompt for every later verification.

#include "ui/dialogs.h"

class QPushButton;

class FingerprintPromptDialog : public AppDialog
{
    Q_OBJECT
public:
    FingerprintPromptDialog(QWidget *parent, const QString &reason);

    QPushButton *cancelButton() const { return _cancel; }

    // Makes the prompt the one of every later verification (setLocalAuthPromptFactory).
    static void install();
    // The window a new prompt is modal to: the active modal dialog, else the active
    // window, else the first visible top-level window.
    static QWidget *promptParent();

private:
    QPushButton *_cancel;
};
