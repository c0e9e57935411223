#pragma once

// One row of the settings list: an icon, a title, a subtitle line, and an optional
// widget at its end. The whole row is the button; it takes focus and answers Enter
// and Space. A row without a clicked() consumer is informative only (setClickable).

#include "ui/icons.h"

#include <QColor>
#include <QFrame>

class QHBoxLayout;
class QLabel;

class SettingsRow : public QFrame
{
    Q_OBJECT
public:
    SettingsRow(Icons::Name icon, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setSubtitle(const QString &subtitle);
    QString title() const;
    QString subtitle() const;
    QLabel *titleLabel() const { return _title; }
    QLabel *subtitleLabel() const { return _subtitle; }
    // Dark red icon and bold title, for destructive actions.
    void setDestructive(const QColor &color);
    void setTrailingWidget(QWidget *widget);
    void setClickable(bool clickable);
    void setIconVisible(bool visible);

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    Icons::Name _iconName;
    QLabel *_icon;
    QLabel *_title;
    QLabel *_subtitle;
    QHBoxLayout *_layout;
    QWidget *_trailing = nullptr;
    bool _hovered = false;
    bool _clickable = true;
    QColor _iconColor;
};
