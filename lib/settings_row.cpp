/*
 * Builds a row widget with a 24-pixel icon beside a column of title and subtitle, and an optional
 * trailing widget appended at the end of the horizontal layout. A left-button release inside the
 * row, or Return, Enter or Space while it has focus, emits clicked() only when the row is
 * clickable and enabled. The icon pixmap is redrawn from the stored name and colour whenever the
 * colour or the enabled state changes. Hover or focus paints a tinted overlay under the children.
 */
#include "settings_row.h"

#include "ui/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

SettingsRow::SettingsRow(Icons::Name icon, QWidget *parent)
    : QFrame(parent)
    , _iconName(icon)
    , _icon(new QLabel(this))
    , _title(new QLabel(this))
    , _subtitle(new QLabel(this))
    , _layout(new QHBoxLayout(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(64);
    _layout->setContentsMargins(16, 8, 16, 8);
    _layout->setSpacing(16);
    _icon->setFixedSize(24, 24);
    _iconColor = Theme::colors().onSurfaceVariant;
    _icon->setPixmap(Icons::pixmap(_iconName, 24, _iconColor, devicePixelRatioF()));
    _title->setObjectName(QStringLiteral("rowTitle"));
    _title->setWordWrap(true);
    Theme::setTextRole(_title, TextRole::Body);
    _subtitle->setObjectName(QStringLiteral("rowSubtitle"));
    _subtitle->setWordWrap(true);
    Theme::setTextRole(_subtitle, TextRole::Caption);
    // Hidden until setSubtitle gets non-empty text, so a row with only a title has no blank line
    // under it.
    _subtitle->hide();
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(_title);
    texts->addWidget(_subtitle);
    _layout->addWidget(_icon, 0, Qt::AlignVCenter);
    _layout->addLayout(texts, 1);
}

void SettingsRow::setTitle(const QString &title)
{
    _title->setText(title);
    // The row, not the label, carries the accessible name, because the whole row is the focusable
    // control.
    setAccessibleName(title);
}

void SettingsRow::setSubtitle(const QString &subtitle)
{
    _subtitle->setText(subtitle);
    _subtitle->setVisible(!subtitle.isEmpty());
    setAccessibleDescription(subtitle);
}

QString SettingsRow::title() const
{
    return _title->text();
}

QString SettingsRow::subtitle() const
{
    return _subtitle->text();
}

void SettingsRow::setDestructive(const QColor &color)
{
    _iconColor = color;
    _icon->setPixmap(Icons::pixmap(_iconName, 24, color, devicePixelRatioF()));
    _title->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(color.name()));
}

void SettingsRow::setTrailingWidget(QWidget *widget)
{
    // The previous trailing widget is scheduled for deletion. Passing nullptr drops it without
    // adding a replacement.
    if (_trailing)
        _trailing->deleteLater();
    _trailing = widget;
    if (widget)
        _layout->addWidget(widget, 0, Qt::AlignVCenter);
}

void SettingsRow::setClickable(bool clickable)
{
    _clickable = clickable;
    setFocusPolicy(clickable ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void SettingsRow::setIconVisible(bool visible)
{
    _icon->setVisible(visible);
}

void SettingsRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (_clickable && isEnabled() && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QFrame::mouseReleaseEvent(event);
}

void SettingsRow::keyPressEvent(QKeyEvent *event)
{
    if (_clickable && isEnabled() &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        Q_EMIT clicked();
        return;
    }
    QFrame::keyPressEvent(event);
}

void SettingsRow::enterEvent(QEnterEvent *event)
{
    _hovered = true;
    update();
    QFrame::enterEvent(event);
}

void SettingsRow::leaveEvent(QEvent *event)
{
    _hovered = false;
    update();
    QFrame::leaveEvent(event);
}

void SettingsRow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        // A disabled row keeps the colour chosen by setDestructive at 38% opacity, so a
        // destructive row stays tinted rather than turning to the default grey.
        QColor color = _iconColor;
        if (!isEnabled())
            color.setAlphaF(0.38);
        _icon->setPixmap(Icons::pixmap(_iconName, 24, color, devicePixelRatioF()));
    }
    QFrame::changeEvent(event);
}

void SettingsRow::paintEvent(QPaintEvent *event)
{
    if (_clickable && isEnabled() && (_hovered || hasFocus())) {
        QPainter painter(this);
        QColor overlay = Theme::colors().primary;
        // Focus gets a stronger tint (0.12) than hover alone (0.06), so the keyboard position
        // stays visible while the mouse moves over other rows.
        overlay.setAlphaF(hasFocus() ? 0.12 : 0.06);
        painter.fillRect(rect(), overlay);
    }
    QFrame::paintEvent(event);
}
