/*
 * Stacks a caption label, a line edit and a support label. The caption names the edit for
 * accessibility and is its buddy, and focus goes straight to the edit. The support label shows
 * either the helper text or an error, and an error takes the helper's place until it is cleared.
 */
#include "ui/text_field.h"

#include "ui/theme.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TextField::TextField(const QString &label, QWidget *parent)
    : QWidget(parent)
    , _label(new QLabel(label, this))
    , _edit(new QLineEdit(this))
    , _support(new QLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    Theme::setTextRole(_label, TextRole::Caption);
    _label->setBuddy(_edit);
    _edit->setAccessibleName(label);
    _support->setWordWrap(true);
    Theme::setTextRole(_support, TextRole::Caption);
    // Hidden until helper or error text is set, so it takes no space.
    _support->hide();
    layout->addWidget(_label);
    layout->addWidget(_edit);
    layout->addWidget(_support);
    // Focusing the field focuses the edit.
    setFocusProxy(_edit);
}

QString TextField::text() const
{
    return _edit->text();
}

void TextField::setText(const QString &text)
{
    _edit->setText(text);
}

void TextField::setLabel(const QString &label)
{
    _label->setText(label);
    _edit->setAccessibleName(label);
}

QString TextField::label() const
{
    return _label->text();
}

void TextField::setObscured(bool obscured)
{
    _edit->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
    // Obscured text must not travel through the input method's prediction.
    _edit->setInputMethodHints(obscured ? Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText
                                        : Qt::ImhNone);
}

QAction *TextField::addTrailingAction(Icons::Name icon, const QString &toolTip)
{
    QAction *action = _edit->addAction(Icons::icon(icon), QLineEdit::TrailingPosition);
    action->setToolTip(toolTip);
    // The text matches the tooltip, so the action has a name even without hovering.
    action->setText(toolTip);
    return action;
}

QAction *TextField::addRevealToggle()
{
    QAction *action = _edit->addAction(Icons::icon(Icons::Eye), QLineEdit::TrailingPosition);
    action->setCheckable(true);
    action->setObjectName(QStringLiteral("revealToggle"));
    // Checked means revealed: the edit stops obscuring and the icon changes to EyeOff.
    connect(action, &QAction::toggled, this, [this, action](bool shown) {
        setObscured(!shown);
        action->setIcon(Icons::icon(shown ? Icons::EyeOff : Icons::Eye));
    });
    return action;
}

void TextField::setHelperText(const QString &text)
{
    // The helper is kept so that clearing an error can bring it back.
    _helper = text;
    // Drops the error colour that an earlier setErrorText may have applied.
    _support->setStyleSheet(QString());
    _support->setText(text);
    _support->setVisible(!text.isEmpty());
}

void TextField::setErrorText(const QString &text)
{
    // An empty error restores the helper text, or hides the support label if there is no helper.
    if (text.isEmpty()) {
        setHelperText(_helper);
        return;
    }
    _support->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::colors().error.name()));
    _support->setText(text);
    _support->show();
}
