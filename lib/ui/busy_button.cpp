/*
 * While busy, the button empties its text, disables itself and centres a spinner over itself; the
 * text kept in _idleText returns when busy ends.
 */
#include "ui/busy_button.h"

#include "ui/progress_spinner.h"

BusyButton::BusyButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
    , _spinner(new ProgressSpinner(this))
    , _idleText(text)
{
    _spinner->setDiameter(20);
    _spinner->hide();
    setAccessibleName(text);
}

void BusyButton::setIdleText(const QString &text)
{
    _idleText = text;
    setAccessibleName(text);
    // While busy the text stays empty; setBusy(false) shows the new text.
    if (!_busy)
        setText(text);
}

void BusyButton::setBusy(bool busy)
{
    if (busy == _busy)
        return;
    _busy = busy;
    if (busy) {
        setText(QString());
        setEnabled(false);
        // Matches the disabled text colour, since the button is disabled while busy.
        _spinner->setColor(palette().color(QPalette::Disabled, QPalette::ButtonText));
        placeSpinner();
        _spinner->show();
    } else {
        _spinner->hide();
        setText(_idleText);
        setEnabled(true);
    }
}

QSize BusyButton::sizeHint() const
{
    // Keep the width of the text while busy so the layout does not jump.
    QSize hint = QPushButton::sizeHint();
    if (_busy)
        hint.setWidth(std::max(hint.width(), fontMetrics().horizontalAdvance(_idleText) + 48));
    return hint;
}

void BusyButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    // Keeps the spinner centred after each resize.
    placeSpinner();
}

void BusyButton::placeSpinner()
{
    const QSize s = _spinner->sizeHint();
    _spinner->setGeometry((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
}
