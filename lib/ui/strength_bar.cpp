/*
 * The bar is painted directly into the space the layout's top margin leaves above the label, and
 * the label below holds the text. setRating and clear switch between a painted bar and empty space
 * of the same height. setAnalysis maps an analysis onto one of the two.
 */
#include "ui/strength_bar.h"

#include "ui/theme.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int kBarHeight = 6;
}

StrengthBar::StrengthBar(QWidget *parent)
    : QWidget(parent)
    , _label(new QLabel(this))
{
    setObjectName(QStringLiteral("strengthBar"));
    auto *layout = new QVBoxLayout(this);
    // The top margin of 12 leaves room for the 6 px bar drawn at y 2.
    layout->setContentsMargins(0, kBarHeight + 6, 0, 0);
    layout->setSpacing(0);
    _label->setObjectName(QStringLiteral("strengthLabel"));
    QFont font = _label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 0.9);
    _label->setFont(font);
    layout->addWidget(_label);
    // Reserve the label's height even while it is empty.
    _label->setMinimumHeight(_label->fontMetrics().height());
    // Starts empty, with no bar and no text.
    clear();
}

void StrengthBar::setRating(double value, const QString &label, const QColor &color)
{
    _shown = true;
    // Out-of-range values are clamped, so 1.4 fills the whole track.
    _value = std::clamp(value, 0.0, 1.0);
    _color = color;
    _label->setText(label);
    _label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    setAccessibleName(label);
    // For a value of 0.625, the description reads 63%.
    setAccessibleDescription(QString::number(qRound(_value * 100)) + QLatin1Char('%'));
    update();
}

QColor StrengthBar::colorOf(PasswordStrengthColor color)
{
    // Material's red, orange, blue and green 500, as the entry form uses them.
    switch (color) {
    case PasswordStrengthColor::Red:
        return QColor(0xF4, 0x43, 0x36);
    case PasswordStrengthColor::Orange:
        return QColor(0xFF, 0x98, 0x00);
    case PasswordStrengthColor::Blue:
        return QColor(0x21, 0x96, 0xF3);
    case PasswordStrengthColor::Green:
        return QColor(0x4C, 0xAF, 0x50);
    case PasswordStrengthColor::Grey:
        break;
    }
    // Grey, and any value not listed, fall through to grey 500.
    return QColor(0x9E, 0x9E, 0x9E);
}

void StrengthBar::setAnalysis(const PasswordAnalysis &analysis)
{
    if (analysis.level == PasswordStrengthLevel::Empty) {
        clear();
        return;
    }
    setRating(analysis.strength, analysis.label, colorOf(analysis.color));
}

void StrengthBar::clear()
{
    _shown = false;
    _value = 0;
    _color = Qt::transparent;
    _label->clear();
    setAccessibleName(QString());
    update();
}

QString StrengthBar::label() const
{
    return _label->text();
}

void StrengthBar::paintEvent(QPaintEvent *)
{
    // A cleared bar paints nothing but keeps its height.
    if (!_shown)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track(0, 2, width(), kBarHeight);
    painter.setBrush(Theme::colors().outlineVariant);
    painter.drawRoundedRect(track, kBarHeight / 2.0, kBarHeight / 2.0);
    if (_value > 0) {
        QRectF fill = track;
        // At least one bar height wide, so a tiny value still shows a round dot: 1 % of 300 px
        // gives 3, widened to 6.
        fill.setWidth(std::max<qreal>(kBarHeight, track.width() * _value));
        painter.setBrush(_color);
        painter.drawRoundedRect(fill, kBarHeight / 2.0, kBarHeight / 2.0);
    }
}
