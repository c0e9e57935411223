#pragma once

// A thin rounded bar filled to a value (0..1) in a colour on a light grey track,
// with a small bold label under it in the same colour. Keeps its height when
// cleared, so fields below it do not move.
//
// Usage:
//   auto *bar = new StrengthBar(this);
//   bar->setAnalysis(PasswordUtils::checkPasswordStrength(text, l10n...));  // or:
//   bar->setRating(value, label, color);
//   bar->clear();   // empty space of the same height

#include "utils/password_utils.h"

#include <QColor>
#include <QWidget>

class QLabel;

class StrengthBar : public QWidget
{
    Q_OBJECT
public:
    explicit StrengthBar(QWidget *parent = nullptr);

    void setRating(double value, const QString &label, const QColor &color);
    // The rating's value, label and colour; an empty password's rating clears the bar.
    void setAnalysis(const PasswordAnalysis &analysis);
    static QColor colorOf(PasswordStrengthColor color);
    void clear();

    double value() const { return _value; }
    QString label() const;
    QColor color() const { return _color; }
    bool isShown() const { return _shown; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *_label;
    double _value = 0;
    QColor _color = Qt::transparent;
    bool _shown = false;
};
