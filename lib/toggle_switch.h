#pragma once

// An on/off switch whose position belongs to its owner: a click asks for the other
// position (changeRequested) and the owner decides, with setChecked, what it shows.
// A switch whose change still has to be confirmed thus never shows a state that is
// not true.

#include <QAbstractButton>

class ToggleSwitch : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget *parent = nullptr);

    QSize sizeHint() const override;

Q_SIGNALS:
    void changeRequested(bool value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override;
};
