/*
 * Shows one entry as read-only rows in a scrollable column, with delete, edit, auto-type and close
 * actions below. _build clears and refills the rows from the entry map; it runs once in the
 * constructor and again after each password reveal toggle. Each row is made by _buildDetailRow,
 * which skips empty values and adds copy and reveal buttons. Delete asks for confirmation before
 * calling the main screen's callback. Auto-type closes the dialog and hands copies of user name
 * and password to a free coroutine, which reports errors on the parent widget.
 */
#include "password_details_dialog.h"

#include "app_exception.h"
#include "clipboard_manager.h"
#include "keyfeed_service.h"
#include "l10n/app_localizations.h"
#include "ui/icons.h"
#include "ui/snack_bar.h"
#include "ui/theme.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shown for a missing user name or password and for an empty date, so those rows always appear.
const QString kNotAvailable = QStringLiteral("N/A");
const QString kAutoTypeErrorPrefix = QStringLiteral("Error de Auto-Type: ");

// Returns the fallback when the key is absent or the value is null; otherwise the value's text.
// For example, a missing "url" gives the empty fallback, and the URL row is then skipped.
QString valueOr(const QVariantMap &entry, const QString &key, const QString &missing)
{
    const auto it = entry.constFind(key);
    return it == entry.constEnd() || it->isNull() ? missing : it->toString();
}

// Uses the same text for the tooltip and the accessible name, so screen readers announce what the
// tooltip shows.
QToolButton *iconButton(QWidget *parent, Icons::Name icon, const QString &toolTip,
                        const QColor &color = QColor())
{
    auto *button = new QToolButton(parent);
    button->setIcon(Icons::icon(icon, color));
    button->setIconSize(QSize(22, 22));
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    return button;
}

// Runs after the dialog is gone: only values and the messenger travel here.
QCoro::Task<> autoType(QPointer<QWidget> messenger, QString username, QString password)
{
    try {
        co_await KeyfeedService::instance().perform(std::move(username), std::move(password));
    } catch (const std::exception &error) {
        if (messenger)
            SnackBar::show(messenger, kAutoTypeErrorPrefix + errorText(error), SnackBarStyle::Error);
    }
}

} // namespace

PasswordDetailsDialog::PasswordDetailsDialog(Record entry, QWidget *parent)
    : AppDialog(parent)
    , _entry(std::move(entry))
{
    setObjectName(QStringLiteral("passwordDetailsDialog"));
    // Localizations are looked up from the parent when there is one, falling back to the dialog
    // itself.
    const AppLocalizations &l10n = AppLocalizations::of(parent ? static_cast<QObject *>(parent) : this);
    setTitle(valueOr(_entry, QStringLiteral("site"), l10n.detailsText()));

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Every detail row lives in this container. _build empties and refills it without touching the
    // scroll area.
    _rows = new QWidget;
    _rowsLayout = new QVBoxLayout(_rows);
    _rowsLayout->setContentsMargins(0, 0, 8, 0);
    _rowsLayout->setSpacing(14);
    scroll->setWidget(_rows);
    contentLayout()->addWidget(scroll, 1);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(4);
    actions->addStretch(1);
    QToolButton *remove = iconButton(this, Icons::Delete, l10n.deleteText(), Theme::colors().error);
    remove->setObjectName(QStringLiteral("deleteButton"));
    QToolButton *edit = iconButton(this, Icons::Edit, l10n.editText());
    edit->setObjectName(QStringLiteral("editButton"));
    QToolButton *type = iconButton(this, Icons::Keyboard, QStringLiteral("Auto-Type"));
    type->setObjectName(QStringLiteral("autoTypeButton"));
    auto *close = new QPushButton(l10n.closeText(), this);
    close->setObjectName(QStringLiteral("closeButton"));
    Theme::setButtonVariant(close, ButtonVariant::Text);
    // With auto-default off, a focused Close button does not become the target of Enter.
    close->setAutoDefault(false);
    actions->addWidget(remove);
    actions->addWidget(edit);
    actions->addWidget(type);
    actions->addSpacing(8);
    actions->addWidget(close);
    contentLayout()->addLayout(actions);

    // The confirmation coroutine's task is not kept; it runs on by itself and guards against the
    // dialog's destruction.
    connect(remove, &QToolButton::clicked, this, [this] { _showDeleteConfirmation(); });
    connect(edit, &QToolButton::clicked, this, [this] {
        if (_onEdit)
            _onEdit();
    });
    connect(type, &QToolButton::clicked, this, &PasswordDetailsDialog::_startAutoType);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    _build();
}

void PasswordDetailsDialog::showEvent(QShowEvent *event)
{
    // Sizes against the window that owns the parent: width is the window minus 32 and never below
    // 320, and height is at most the window minus 48 and never below 240. For an 800×600 window
    // that gives a width of 768 and a maximum height of 552.
    const QWidget *window = parentWidget() ? parentWidget()->window() : nullptr;
    if (window) {
        const QRect area = window->geometry();
        setMaximumWidth(QWIDGETSIZE_MAX);
        setFixedWidth(std::max(320, area.width() - 32));
        setMaximumHeight(std::max(240, area.height() - 48));
        // The rows scroll only when the window is too small for them.
        const auto *scroll = findChild<QScrollArea *>();
        // The dialog's height with the rows shown uncropped: its hint, less the scroll area's
        // hint, plus the rows' full hint, plus 4. For a 400 dialog hint, a 200 scroll hint and 300
        // of rows, that is 504, capped by the maximum height.
        const int wanted = sizeHint().height() - scroll->sizeHint().height() + _rows->sizeHint().height() + 4;
        resize(width(), std::min(maximumHeight(), wanted));
        // Centres the dialog inside the window's geometry.
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
    AppDialog::showEvent(event);
}

void PasswordDetailsDialog::_build()
{
    // Old rows are freed with deleteLater, because _build also runs from a reveal button's click
    // inside one of those rows. Spacer and stretch items have no widget and are only deleted as
    // items.
    while (QLayoutItem *item = _rowsLayout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const AppLocalizations &l10n = AppLocalizations::of(this);
    // URL and notes fall back to an empty text, so they are left out when absent. User name and
    // password fall back to "N/A" and always show.
    _buildDetailRow(QStringLiteral("urlRow"), QStringLiteral("URL"),
                    valueOr(_entry, QStringLiteral("url"), {}), true);
    _buildDetailRow(QStringLiteral("usernameRow"), l10n.userText(),
                    valueOr(_entry, QStringLiteral("username"), kNotAvailable), true);
    _buildDetailRow(QStringLiteral("passwordRow"), l10n.passwordText(),
                    valueOr(_entry, QStringLiteral("password"), kNotAvailable), true, true);
    _buildDetailRow(QStringLiteral("notesRow"), l10n.notesText(),
                    valueOr(_entry, QStringLiteral("notes"), {}), true);
    auto *divider = new QFrame(_rows);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(20);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::colors().outlineVariant.name()));
    _rowsLayout->addWidget(divider);
    // Both dates go through _formatDate. An empty date becomes "N/A", so these rows always appear.
    _buildDetailRow(QStringLiteral("createdRow"), l10n.createdText(),
                    _formatDate(valueOr(_entry, QStringLiteral("created_at"), {})));
    _buildDetailRow(QStringLiteral("modifiedRow"), l10n.modifiedText(),
                    _formatDate(valueOr(_entry, QStringLiteral("updated_at"), {})));
    // The trailing stretch keeps the rows at the top when the scroll area is taller than they are.
    _rowsLayout->addStretch(1);
}

void PasswordDetailsDialog::_buildDetailRow(const QString &name, const QString &label, const QString &value,
                                            bool canCopy, bool isPassword)
{
    // An empty value produces no row at all, with no label and no buttons.
    if (value.isEmpty())
        return;
    const AppLocalizations &l10n = AppLocalizations::of(this);
    auto *row = new QWidget(_rows);
    row->setObjectName(name);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto *caption = new QLabel(label.toUpper(), row);
    caption->setObjectName(QStringLiteral("label"));
    QFont captionFont = caption->font();
    captionFont.setPixelSize(12);
    captionFont.setBold(true);
    caption->setFont(captionFont);
    caption->setStyleSheet(QStringLiteral("color: #808080;"));
    column->addWidget(caption);

    auto *line = new QHBoxLayout;
    line->setSpacing(2);
    auto *text = new QLabel(row);
    text->setObjectName(QStringLiteral("value"));
    QFont valueFont = text->font();
    valueFont.setPixelSize(16);
    text->setFont(valueFont);
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    const bool hidden = isPassword && !_isPasswordVisible;
    // One dot per UTF-16 code unit, as the stored text counts them.
    text->setText(hidden ? QString(value.size(), QChar(0x2022)) : value);
    // Only shown text can be selected with the mouse, so the masking dots can't be selected.
    if (!hidden)
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(text, 1);

    if (isPassword) {
        QToolButton *reveal =
            iconButton(row, _isPasswordVisible ? Icons::EyeOff : Icons::Eye, l10n.hideShowText());
        reveal->setObjectName(QStringLiteral("revealButton"));
        // Toggling rebuilds every row, so the row's text and its eye icon follow the new state.
        connect(reveal, &QToolButton::clicked, this, [this] {
            _isPasswordVisible = !_isPasswordVisible;
            _build();
        });
        line->addWidget(reveal, 0, Qt::AlignTop);
    }
    if (canCopy) {
        QToolButton *copy = iconButton(row, Icons::Copy, l10n.copyText());
        copy->setObjectName(QStringLiteral("copyButton"));
        // The lambda captures the real value, not the displayed dots, so copying gives the
        // password even while it is masked.
        connect(copy, &QToolButton::clicked, this, [this, value] {
            ClipboardManager::instance().copy(value);
            SnackBar::show(this, AppLocalizations::of(this).passwordCopiedText());
        });
        line->addWidget(copy, 0, Qt::AlignTop);
    }
    column->addLayout(line);
    _rowsLayout->addWidget(row);
}

QString PasswordDetailsDialog::_formatDate(const QString &text)
{
    if (text.isEmpty())
        return kNotAvailable;
    // Qt keeps milliseconds and rounds finer fractions, which could carry 59.9999 s into
    // the next minute; cut the fraction to milliseconds instead, as truncation keeps the minute.
    static const QRegularExpression fraction(QStringLiteral("(\\.\\d{3})\\d+"));
    QString trimmed = text;
    // A fraction such as .123456 becomes .123 before parsing; three or fewer digits are left
    // alone.
    trimmed.replace(fraction, QStringLiteral("\\1"));
    QDateTime parsed = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    // Text that still doesn't parse as an ISO date with milliseconds is returned as given, not
    // replaced by "N/A".
    if (!parsed.isValid())
        return text;
    const QDateTime local = parsed.toLocalTime();
    const QDate date = local.date();
    const QTime time = local.time();
    // Zero-pads to two digits; month 3 becomes "03" and minute 5 becomes "05".
    const auto two = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    return QString::number(date.year()) + QLatin1Char('-') + two(date.month()) + QLatin1Char('-') +
           two(date.day()) + QLatin1Char(' ') + two(time.hour()) + QLatin1Char(':') + two(time.minute());
}

QCoro::Task<> PasswordDetailsDialog::_showDeleteConfirmation()
{
    // The confirmation is awaited, and the dialog may be destroyed meanwhile. self turns null then
    // and nothing more runs.
    QPointer<PasswordDetailsDialog> self(this);
    const AppLocalizations &l10n = AppLocalizations::of(this);
    const bool confirmed =
        co_await Dialogs::confirm(this, l10n.confirmDeletionTitle(),
                                  l10n.confirmDeletionText(_entry.value(QStringLiteral("site")).toString()),
                                  l10n.cancelText(), l10n.deleteText(), ButtonVariant::Danger);
    if (!self || !confirmed)
        co_return;
    // Runs only after a confirmed deletion while the dialog still exists, and only if the main
    // screen set a callback.
    if (_onDelete)
        _onDelete();
}

void PasswordDetailsDialog::_startAutoType()
{
    // The parent and the credentials are taken before reject(). Only these copies reach the
    // auto-type coroutine.
    QPointer<QWidget> messenger = parentWidget();
    const QString username = _entry.value(QStringLiteral("username")).toString();
    const QString password = _entry.value(QStringLiteral("password")).toString();
    // The dialog closes before typing starts; the returned task is not awaited.
    reject();
    autoType(messenger, username, password);
}
