#pragma once

// A push button that can show a turning progress indicator instead of its text
// while the action it started runs; it is disabled meanwhile.
//
// Usage:
//   auto *save = new BusyButton(l10n.saveAndContinueButton(), this);
//   Theme::setButtonVariant(save, ButtonVariant::Filled);
//   save->setBusy(true);  ...  save->setBusy(false);

#include <QPushButton>

class ProgressSpinner;

class BusyButton : public QPushButton
{
    Q_OBJECT
public:
    explicit BusyButton(const QString &text, QWidget *parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return _busy; }
    // The text to show when not busy (setText() while busy would be overwritten).
    void setIdleText(const QString &text);
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeSpinner();

    ProgressSpinner *_spinner;
    QString _idleText;
    bool _busy = false;
};
