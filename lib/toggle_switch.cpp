/*
 * Paints a rounded on/off switch. A click does not toggle it; the switch only emits
 * changeRequested with the opposite state, and the shown position changes when the owner calls
 * setChecked.
 */
#include "toggle_switch.h"

#include "ui/theme.h"

#include <QPainter>

ToggleSwitch::ToggleSwitch(QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // isChecked still holds the old state here because nextCheckState does nothing, so the
    // requested value is its negation.
    connect(this, &QAbstractButton::clicked, this, [this] { Q_EMIT changeRequested(!isChecked()); });
}

QSize ToggleSwitch::sizeHint() const
{
    return {52, 32};
}

// The empty override stops QAbstractButton from flipping the checked state on a click.
void ToggleSwitch::nextCheckState()
{
    // The owner sets the position once the change has really happened.
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    const ColorScheme &colors = Theme::colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(2, 4, -2, -4);
    const qreal radius = track.height() / 2;
    const bool on = isChecked();
    QColor trackColor = on ? colors.primary : colors.surfaceContainerHigh;
    QColor thumbColor = on ? colors.onPrimary : colors.outline;
    if (!isEnabled()) {
        trackColor.setAlphaF(0.38);
        thumbColor.setAlphaF(0.38);
    }
    painter.setPen(on ? Qt::NoPen : QPen(colors.outline, 2));
    painter.setBrush(trackColor);
    painter.drawRoundedRect(track, radius, radius);

    // When on, the thumb is 4 px larger and sits one radius in from the right end of the track.
    const qreal thumb = on ? track.height() - 8 : track.height() - 12;
    const qreal centreX = on ? track.right() - radius : track.left() + radius;
    painter.setPen(Qt::NoPen);
    painter.setBrush(thumbColor);
    painter.drawEllipse(QPointF(centreX, track.center().y()), thumb / 2, thumb / 2);
    if (hasFocus()) {
        painter.setPen(QPen(colors.primary, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track.adjusted(-2, -2, 2, 2), radius + 2, radius + 2);
    }
}
