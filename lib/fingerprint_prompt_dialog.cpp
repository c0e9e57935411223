/*
 * Shows the fingerprint prompt dialog and hands the core a LocalAuthPrompt that uses it. install()
 * registers a factory; the backend then calls open() with a reason and a cancel callback. open()
 * builds the dialog on the window promptParent() picks and wires its rejection to that callback.
 * close() detaches the callback before closing, so only the user's rejection reports a cancel.
 */
#include "fingerprint_prompt_dialog.h"

#include "l10n/app_localizations.h"
#include "platform/local_auth_prompt.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// LocalAuthPrompt over the dialog. The dialog may also be destroyed from outside (its
// window closing); a rejection by the user is the only thing that cancels.
class WidgetFingerprintPrompt : public LocalAuthPrompt
{
public:
    ~WidgetFingerprintPrompt() override { close(); }

    void open(const QString &reason, std::function<void()> onCancel) override
    {
        // Only one dialog is kept per prompt object: any earlier one closes first, without calling
        // its callback.
        close();
        QWidget *parent = FingerprintPromptDialog::promptParent();
        auto *dialog = new FingerprintPromptDialog(parent, reason);
        // The dialog frees itself once closed, and the QPointer then reads null, so a later
        // close() does nothing.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // The dialog is the connection's context, so the connection ends when the dialog is
        // destroyed. An empty onCancel is skipped.
        QObject::connect(dialog, &QDialog::rejected, dialog, [onCancel = std::move(onCancel)] {
            if (onCancel)
                onCancel();
        });
        _dialog = dialog;
        // QDialog::open shows the dialog window-modal and returns at once, so the backend is not
        // blocked.
        dialog->open();
    }

    void close() override
    {
        if (!_dialog)
            return;
        // Closing on the backend's behalf is not the user's cancel.
        QObject::disconnect(_dialog, &QDialog::rejected, nullptr, nullptr);
        // The disconnect must come first, because closing a visible QDialog rejects it.
        _dialog->close();
        _dialog = nullptr;
    }

private:
    QPointer<FingerprintPromptDialog> _dialog;
};

} // namespace

FingerprintPromptDialog::FingerprintPromptDialog(QWidget *parent, const QString &reason)
    : AppDialog(parent)
{
    setObjectName(QStringLiteral("fingerprintPromptDialog"));
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("fingerprintIcon"));
    icon->setPixmap(Icons::pixmap(Icons::Fingerprint, 48, Theme::colors().primary, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    contentLayout()->addWidget(icon);

    auto *text = new QLabel(reason, this);
    text->setObjectName(QStringLiteral("fingerprintReason"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    Theme::setTextRole(text, TextRole::Body);
    contentLayout()->addWidget(text);
    setAccessibleName(reason);

    // With no parent window, the texts come from the application object.
    const AppLocalizations &l10n = parent ? AppLocalizations::of(parent) : AppLocalizations::of(qApp);
    _cancel = addAction(l10n.cancelText(), ButtonVariant::Text, QDialog::Rejected);
    _cancel->setObjectName(QStringLiteral("fingerprintCancelButton"));
}

QWidget *FingerprintPromptDialog::promptParent()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // Dialogs are skipped here. With no visible window the result is null, and the prompt
        // opens as its own top-level window.
        if (widget->isVisible() && !qobject_cast<QDialog *>(widget))
            return widget;
    }
    return nullptr;
}

void FingerprintPromptDialog::install()
{
    setLocalAuthPromptFactory([] { return std::make_unique<WidgetFingerprintPrompt>(); });
}
