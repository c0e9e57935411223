/*
 * Builds the add/edit entry form inside a scroll area, with the dialog sized to the owning window.
 * The constructor fills the fields from the optional entry and selects its category. Only then
 * does it connect the signals, so filling the fields triggers nothing, and the first strength
 * rating and notes height are computed explicitly. Saving validates the required fields, locks the
 * inputs through _setSaving, and awaits the injected onSave. The dialog is accepted on success or
 * shows the error and unlocks. While a save runs, Escape and close requests are swallowed, and
 * password generation is refused.
 */
#include "password_form_dialog.h"

#include "app_exception.h"
#include "l10n/app_localizations.h"
#include "password_generator_service.h"
#include "ui/busy_button.h"
#include "ui/snack_bar.h"
#include "ui/strength_bar.h"
#include "ui/text_field.h"
#include "ui/theme.h"
#include "utils/password_utils.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

// Bounds for the notes editor's height in text lines, applied by _growNotes.
constexpr int kNotesMinLines = 3;
constexpr int kNotesMaxLines = 500;

// Gives an empty text in add mode (no entry) and for keys the entry lacks.
QString textOf(const std::optional<QVariantMap> &entry, const char *key)
{
    return entry ? entry->value(QLatin1String(key)).toString() : QString();
}

} // namespace

PasswordFormDialog::PasswordFormDialog(OnSave onSave, std::optional<Record> entry, QList<Record> categories,
                                       QWidget *parent)
    : AppDialog(parent)
    , _onSave(std::move(onSave))
    , _entry(std::move(entry))
    , _categories(std::move(categories))
{
    setObjectName(QStringLiteral("passwordFormDialog"));
    const AppLocalizations &l10n = AppLocalizations::of(parent ? static_cast<QObject *>(parent) : this);
    setTitle(_entry ? l10n.editPasswordDialogTitle() : l10n.addPasswordDialogTitle());

    if (_entry) {
        const QVariant category = _entry->value(QStringLiteral("category_id"));
        // Only a present, non-null category id is kept; otherwise the entry is treated as having
        // no category.
        if (category.isValid() && !category.isNull())
            _selectedCategoryId = category.toLongLong();
    }

    auto *fields = new QWidget;
    auto *form = new QVBoxLayout(fields);
    form->setContentsMargins(0, 0, 8, 0);
    form->setSpacing(12);

    _site = new TextField(l10n.nameText(), fields);
    _site->setObjectName(QStringLiteral("siteField"));
    _url = new TextField(l10n.urlOptional(), fields);
    _url->setObjectName(QStringLiteral("urlField"));
    _username = new TextField(l10n.usernameOrEmail(), fields);
    _username->setObjectName(QStringLiteral("usernameField"));
    _password = new TextField(l10n.passwordText(), fields);
    _password->setObjectName(QStringLiteral("passwordField"));
    // Trailing actions stack from the edge inwards: added last shows first, so generate
    // stands before show/hide.
    _revealAction = _password->addTrailingAction(Icons::Eye, l10n.hideShowText());
    _revealAction->setObjectName(QStringLiteral("revealAction"));
    _generateAction = _password->addTrailingAction(Icons::Refresh, l10n.generatePasswordText());
    _generateAction->setObjectName(QStringLiteral("generateAction"));
    _strength = new StrengthBar(fields);
    _strength->setObjectName(QStringLiteral("strengthMeter"));

    _notesLabel = new QLabel(l10n.notesLabelText(), fields);
    Theme::setTextRole(_notesLabel, TextRole::Caption);
    _notes = new QPlainTextEdit(fields);
    _notes->setObjectName(QStringLiteral("notesField"));
    _notes->setAccessibleName(l10n.notesLabelText());
    // Tab moves focus to the next field instead of inserting a tab character into the notes.
    _notes->setTabChangesFocus(true);
    // Without its own scroll bar the editor grows in height instead, and the dialog's scroll area
    // scrolls.
    _notes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _notes->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    _categoryLabel = new QLabel(l10n.categotyText(), fields);
    Theme::setTextRole(_categoryLabel, TextRole::Caption);
    _category = new QComboBox(fields);
    _category->setObjectName(QStringLiteral("categoryDropDown"));
    _category->setAccessibleName(l10n.categotyText());
    _category->setPlaceholderText(l10n.noCategotyText());
    // The first choice means "no category" and carries a null QVariant, which the activated
    // handler turns into nullopt.
    _category->addItem(l10n.noCategotyText(), QVariant());
    // Starts at 0 with no selected category and at -1 until a match is found. For categories with
    // ids 5 and 7 and a selected 7, current ends at 2; with duplicate ids the first match wins.
    int current = _selectedCategoryId ? -1 : 0;
    for (const Record &category : std::as_const(_categories)) {
        const qint64 id = category.value(QStringLiteral("id")).toLongLong();
        _category->addItem(category.value(QStringLiteral("name")).toString(), id);
        if (_selectedCategoryId == id && current < 0)
            current = _category->count() - 1;
    }
    // A category deleted meanwhile matches no choice: the hint shows, the old id stays.
    _category->setCurrentIndex(current);

    form->addWidget(_site);
    form->addWidget(_url);
    form->addWidget(_username);
    form->addWidget(_password);
    form->addWidget(_strength);
    auto *notesBox = new QVBoxLayout;
    notesBox->setSpacing(4);
    notesBox->addWidget(_notesLabel);
    notesBox->addWidget(_notes);
    form->addLayout(notesBox);
    auto *categoryBox = new QVBoxLayout;
    categoryBox->setSpacing(4);
    categoryBox->addWidget(_categoryLabel);
    categoryBox->addWidget(_category);
    form->addLayout(categoryBox);
    form->addStretch(1);

    _scroll = new QScrollArea(this);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setWidget(fields);
    contentLayout()->addWidget(_scroll, 1);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    _cancel = new QPushButton(l10n.cancelText(), this);
    _cancel->setObjectName(QStringLiteral("cancelButton"));
    Theme::setButtonVariant(_cancel, ButtonVariant::Text);
    _cancel->setAutoDefault(false);
    _save = new BusyButton(l10n.save(), this);
    _save->setObjectName(QStringLiteral("saveButton"));
    Theme::setButtonVariant(_save, ButtonVariant::Filled);
    // Auto-default off stops a focused Save button from becoming the target of Enter.
    _save->setAutoDefault(false);
    actions->addWidget(_cancel);
    actions->addWidget(_save);
    contentLayout()->addLayout(actions);

    _site->setText(textOf(_entry, "site"));
    _url->setText(textOf(_entry, "url"));
    _username->setText(textOf(_entry, "username"));
    _password->setText(textOf(_entry, "password"));
    _notes->setPlainText(textOf(_entry, "notes"));
    // An existing password starts masked too; the eye icon shows the action that would reveal it.
    _setPasswordVisible(false);

    connect(_password->edit(), &QLineEdit::textChanged, this, &PasswordFormDialog::_checkPasswordStrength);
    connect(_generateAction, &QAction::triggered, this, &PasswordFormDialog::_generateAndSetPassword);
    connect(_revealAction, &QAction::triggered, this, [this] { _setPasswordVisible(!_isPasswordVisible); });
    connect(_notes, &QPlainTextEdit::textChanged, this, &PasswordFormDialog::_growNotes);
    // activated fires only on a user's choice, not on setCurrentIndex, so a stale id survives
    // until the user picks something.
    connect(_category, &QComboBox::activated, this, [this](int index) {
        const QVariant id = _category->itemData(index);
        _selectedCategoryId =
            id.isValid() && !id.isNull() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
    });
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_save, &QPushButton::clicked, this, [this] { _saveForm(); });

    // The first rating, now that the texts exist.
    _checkPasswordStrength();
    _strengthInitialized = true;
    _growNotes();
}

void PasswordFormDialog::showEvent(QShowEvent *event)
{
    // The size is fixed before the base show, and the focus goes to the name field afterwards.
    _fitToWindow();
    AppDialog::showEvent(event);
    _site->edit()->setFocus();
}

void PasswordFormDialog::_fitToWindow()
{
    // As wide as the window allows, keeping 16 px free at the sides and 24 at top and bottom.
    const QWidget *window = parentWidget() ? parentWidget()->window() : nullptr;
    if (!window)
        return;
    const QRect area = window->geometry();
    setMaximumWidth(QWIDGETSIZE_MAX);
    // For a 1000×700 window the width becomes 968 and the maximum height 652; small windows still
    // get at least 320 for each.
    setFixedWidth(std::max(320, area.width() - 32));
    setMaximumHeight(std::max(320, area.height() - 48));
    const int wanted =
        sizeHint().height() - _scroll->sizeHint().height() + _scroll->widget()->sizeHint().height() + 4;
    resize(width(), std::min(maximumHeight(), wanted));
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
}

void PasswordFormDialog::_setPasswordVisible(bool visible)
{
    _isPasswordVisible = visible;
    _password->setObscured(!visible);
    // The icon shows the state a click switches to.
    _revealAction->setIcon(Icons::icon(visible ? Icons::EyeOff : Icons::Eye));
}

void PasswordFormDialog::_generateAndSetPassword()
{
    // A generated password would overwrite the text while the save is still using it, so
    // generation is refused.
    if (_isSaving)
        return;
    _password->setText(PasswordGeneratorService().generatePassword());
    _setPasswordVisible(true);
}

void PasswordFormDialog::_checkPasswordStrength()
{
    const AppLocalizations &l10n = AppLocalizations::of(this);
    const QString password = _password->text();
    const PasswordAnalysis analysis = PasswordUtils::checkPasswordStrength(
        password, l10n.strengthVeryWeak(), l10n.strengthWeak(), l10n.strengthGood(), l10n.strengthStrong());
    _strength->setAnalysis(analysis);
    // The bar is hidden for an empty password, though the analysis is still computed.
    _strength->setVisible(!password.isEmpty());
}

void PasswordFormDialog::_growNotes()
{
    // At least three lines, growing with its text; the dialog's scroll area takes over
    // when the window is too small.
    const QFontMetrics metrics(_notes->font());
    // For a plain-text editor the document height counts lines, so one line is raised to 3 and 600
    // lines are cut to 500.
    const int lines =
        std::clamp(static_cast<int>(_notes->document()->size().height()), kNotesMinLines, kNotesMaxLines);
    const int frame = _notes->contentsMargins().top() + _notes->contentsMargins().bottom() +
                      static_cast<int>(_notes->document()->documentMargin() * 2) + 12;
    // With a line spacing of 18 and three lines this is 54 plus the margins, twice the document
    // margin and 12 extra pixels.
    _notes->setFixedHeight(lines * metrics.lineSpacing() + frame);
}

void PasswordFormDialog::_setSaving(bool saving)
{
    _isSaving = saving;
    // Fields become read-only rather than disabled, so their text stays visible while the save
    // runs.
    for (TextField *field : {_site, _url, _username, _password})
        field->edit()->setReadOnly(saving);
    _notes->setReadOnly(saving);
    _generateAction->setEnabled(!saving);
    _revealAction->setEnabled(!saving);
    _category->setEnabled(!saving);
    _cancel->setEnabled(!saving);
    _save->setBusy(saving);
}

QCoro::Task<> PasswordFormDialog::_saveForm()
{
    if (_isSaving)
        co_return;
    // Name, user name and password are required. URL, notes and category may be empty.
    if (_site->text().isEmpty() || _username->text().isEmpty() || _password->text().isEmpty()) {
        SnackBar::show(this, AppLocalizations::of(this).mandatoryFieldMessage());
        co_return;
    }
    _setSaving(true);
    Record input;
    input.insert(QStringLiteral("site"), _site->text());
    input.insert(QStringLiteral("username"), _username->text());
    input.insert(QStringLiteral("password"), _password->text());
    input.insert(QStringLiteral("notes"), _notes->toPlainText());
    input.insert(QStringLiteral("url"), _url->text());
    // No category is stored as a null value.
    input.insert(QStringLiteral("category_id"),
                 _selectedCategoryId ? QVariant(*_selectedCategoryId) : QVariant());

    QPointer<PasswordFormDialog> self(this);
    // The callback is copied so it outlives the dialog during the await, and self detects the
    // dialog's destruction.
    const OnSave onSave = _onSave;
    QString failure;
    try {
        co_await onSave(std::move(input));
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (!self)
        co_return;
    // failure stays a null string unless an exception was caught, so a null text means the save
    // succeeded.
    if (failure.isNull()) {
        accept();
    } else {
        SnackBar::show(this, AppLocalizations::of(this).saveError(failure), SnackBarStyle::Error);
    }
    // Runs after both outcomes. After accept() the dialog still exists, so unlocking it is
    // harmless.
    _setSaving(false);
}

void PasswordFormDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape would reject the dialog in the middle of a save, so it is consumed while _isSaving is
    // set.
    if (_isSaving && event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    AppDialog::keyPressEvent(event);
}

void PasswordFormDialog::closeEvent(QCloseEvent *event)
{
    // Closing the window is ignored during a save for the same reason; the form closes only after
    // the save settles.
    if (_isSaving) {
        event->ignore();
        return;
    }
    AppDialog::closeEvent(event);
}
