#pragma once

// A labelled single-line text field: the label above, the edit below, optional
// actions inside its trailing end, optional helper or error text under it.
//
// Usage:
//   auto *password = new TextField(l10n.masterPasswordLabel(), this);
//   password->setObscured(true);                       // shows "•" per character
//   QAction *bio = password->addTrailingAction(Icons::Fingerprint, l10n.biometricUnlockTooltip());
//   password->addRevealToggle();                       // eye button toggling obscuring
//   connect(password->edit(), &QLineEdit::textChanged, ...);
//   password->setErrorText(...);                       // red text under the field
// The edit's accessible name is the label.

#include "ui/icons.h"

#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;

class TextField : public QWidget
{
    Q_OBJECT
public:
    explicit TextField(const QString &label, QWidget *parent = nullptr);

    QLineEdit *edit() const { return _edit; }
    QString text() const;
    void setText(const QString &text);
    void setLabel(const QString &label);
    QString label() const;
    void setObscured(bool obscured);
    QAction *addTrailingAction(Icons::Name icon, const QString &toolTip);
    QAction *addRevealToggle();
    void setHelperText(const QString &text);
    void setErrorText(const QString &text);

private:
    QLabel *_label;
    QLineEdit *_edit;
    QLabel *_support;
    QString _helper;
};
