/*
 * A looping animation drives a phase from 0 to 1 every 1400 ms. Each change of phase repaints an
 * arc whose start angle and length are computed from it. The animation runs only between the show
 * and hide events.
 */
#include "ui/progress_spinner.h"

#include "ui/theme.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

ProgressSpinner::ProgressSpinner(QWidget *parent)
    : QWidget(parent)
    , _animation(new QVariantAnimation(this))
    , _color(Theme::colors().primary)
{
    setObjectName(QStringLiteral("progressSpinner"));
    setAccessibleName(QStringLiteral("Busy"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _animation->setStartValue(0.0);
    _animation->setEndValue(1.0);
    _animation->setDuration(1400);
    // A loop count of -1 repeats forever.
    _animation->setLoopCount(-1);
    connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _phase = value.toReal();
        update();
    });
}

void ProgressSpinner::setDiameter(int diameter)
{
    _diameter = diameter;
    // sizeHint follows the diameter, and with a fixed size policy the hint is the widget's size.
    updateGeometry();
    update();
}

void ProgressSpinner::setColor(const QColor &color)
{
    _color = color;
    update();
}

bool ProgressSpinner::isAnimating() const
{
    return _animation->state() == QAbstractAnimation::Running;
}

QSize ProgressSpinner::sizeHint() const
{
    return {_diameter, _diameter};
}

void ProgressSpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = std::max(2.0, _diameter / 10.0);
    // Inset by the stroke so the pen's width stays inside the widget; at the default 24 px the
    // stroke is 2.4.
    const qreal side = std::min(width(), height()) - stroke;
    const QRectF box((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    QPen pen(_color, stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // The arc grows and shrinks while the whole turns, as Material's indicator does.
    const qreal rotation = _phase * 360.0 * 2.0;
    const qreal sweep = 30.0 + 240.0 * (0.5 - 0.5 * std::cos(_phase * 2.0 * M_PI));
    // Qt angles are in sixteenths of a degree, counter-clockwise, so the negated rotation turns
    // the arc clockwise, two turns per loop. The sweep goes from 30° at phase 0 to 270° at 0.5 and
    // back.
    painter.drawArc(box, static_cast<int>(-rotation * 16), static_cast<int>(sweep * 16));
}

void ProgressSpinner::showEvent(QShowEvent *event)
{
    _animation->start();
    QWidget::showEvent(event);
}

void ProgressSpinner::hideEvent(QHideEvent *event)
{
    _animation->stop();
    QWidget::hideEvent(event);
}
