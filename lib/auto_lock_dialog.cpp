/*
 * Offers the auto-lock periods as one text button per entry of choices() and closes on the first
 * click. The clicked minutes are kept in _chosen and the dialog is accepted. choose() shows the
 * dialog and reads the choice from its accepted signal, because the dialog does not outlive the
 * wait.
 */
#include "auto_lock_dialog.h"

#include "l10n/app_localizations.h"
#include "ui/theme.h"

#include <QPushButton>
#include <QVBoxLayout>

const QList<int> &AutoLockDialog::choices()
{
    // The order must match the five localized texts built in the constructor, since both lists are
    // read by the same index.
    static const QList<int> minutes{0, 1, 3, 5, 10};
    return minutes;
}

AutoLockDialog::AutoLockDialog(QWidget *parent)
    : AppDialog(parent)
{
    setObjectName(QStringLiteral("autoLockDialog"));
    const AppLocalizations &l10n = AppLocalizations::of(parent ? static_cast<QObject *>(parent) : this);
    setTitle(l10n.settingsAutoLock());
    const QList<QString> texts{l10n.never(), l10n.oneMinute(), l10n.threeMinute(), l10n.fiveMinute(),
                               l10n.tenMinute()};
    // Pairs each text with the period at the same index; for example, index 2 gives the
    // three-minute text and 3 minutes.
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const int minutes = choices().at(i);
        auto *option = new QPushButton(texts.at(i), this);
        // Gives each button a name from its period, such as "autoLockOption0" for never, so tests
        // can find it.
        option->setObjectName(QStringLiteral("autoLockOption%1").arg(minutes));
        Theme::setButtonVariant(option, ButtonVariant::Text);
        option->setStyleSheet(QStringLiteral("text-align: left; font-weight: 400; padding: 0 16px;"));
        option->setAutoDefault(false);
        contentLayout()->addWidget(option);
        // The minutes are captured by value, so each button keeps its own period after the loop
        // moves on.
        connect(option, &QPushButton::clicked, this, [this, minutes] {
            _chosen = minutes;
            accept();
        });
    }
}

QCoro::Task<std::optional<int>> AutoLockDialog::choose(QWidget *parent)
{
    auto *dialog = new AutoLockDialog(parent);
    QPointer<AutoLockDialog> guard(dialog);
    std::optional<int> chosen;
    // The choice is read as the dialog closes: it is deleted soon after.
    QObject::connect(dialog, &QDialog::accepted, dialog,
                     [dialog, &chosen] { chosen = dialog->chosenMinutes(); });
    const int result = co_await Dialogs::show(dialog);
    // Any result other than Accepted, such as Escape, gives no choice even if _chosen was set
    // earlier.
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return chosen;
}
