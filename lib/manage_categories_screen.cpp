/*
 * Shows the vault's categories, whose names are stored encrypted, and lets the user rename or
 * delete them. A stacked widget switches between a spinner, an empty-state message and a scrolling
 * list of rows. The first show starts a load that fetches all rows, decrypts each name with the
 * vault key and sorts them. It then stores them in _categories, and _rebuildRows recreates the row
 * widgets from that list. Rename and delete open dialogs that do the database work through
 * callbacks, and an accepted dialog triggers a reload. A language change retranslates the texts
 * and rebuilds the rows. loadFinished is emitted after every load.
 */
#include "manage_categories_screen.h"

#include "app_exception.h"
#include "category_name_dialog.h"
#include "crypto_service.h"
#include "l10n/app_localizations.h"
#include "ui/icons.h"
#include "ui/progress_spinner.h"
#include "ui/snack_bar.h"
#include "ui/theme.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// The key is moved into the member. _stack is parented to body() at once, and the other widgets
// are reparented when they are added.
ManageCategoriesScreen::ManageCategoriesScreen(VaultKey vaultKey, QWidget *parent)
    : Page(parent)
    , _vaultKey(std::move(vaultKey))
    , _stack(new QStackedWidget(body()))
    , _emptyMessage(new QLabel)
    , _rows(new QWidget)
    , _rowsLayout(new QVBoxLayout(_rows))
{
    setObjectName(QStringLiteral("manageCategoriesScreen"));
    auto *layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_stack);

    auto *loading = new QWidget;
    auto *loadingLayout = new QVBoxLayout(loading);
    auto *spinner = new ProgressSpinner(loading);
    spinner->setObjectName(QStringLiteral("loadingIndicator"));
    spinner->setDiameter(40);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(spinner, 0, Qt::AlignHCenter);
    loadingLayout->addStretch(1);

    _emptyMessage->setObjectName(QStringLiteral("emptyMessage"));
    _emptyMessage->setAlignment(Qt::AlignCenter);
    _emptyMessage->setWordWrap(true);
    Theme::setTextRole(_emptyMessage, TextRole::Muted);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    _rowsLayout->setContentsMargins(8, 8, 8, 8);
    _rowsLayout->setSpacing(0);
    scroll->setWidget(_rows);

    // The order of these three calls sets the indices used by _rebuildRows: 0 is loading, 1 is
    // empty and 2 is the list.
    _stack->addWidget(loading);
    _stack->addWidget(_emptyMessage);
    _stack->addWidget(scroll);
    // This sets the title and the empty text, and _rebuildRows chooses the stack page.
    _retranslate();
}

void ManageCategoriesScreen::showEvent(QShowEvent *event)
{
    Page::showEvent(event);
    // The first load waits until the page shows, when its texts are available.
    if (_needsInitialLoad) {
        // The flag is cleared before the load starts, so later shows do not reload.
        _needsInitialLoad = false;
        _loadAndDecryptCategories();
    }
}

void ManageCategoriesScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        _retranslate();
    Page::changeEvent(event);
}

void ManageCategoriesScreen::_retranslate()
{
    const AppLocalizations &l10n = AppLocalizations::of(this);
    setTitle(l10n.manageCategoriesScreenTitle());
    _emptyMessage->setText(l10n.noCategoriesCreated());
    _rebuildRows();
}

void ManageCategoriesScreen::_rebuildRows()
{
    // Every layout item is removed, including the stretch added at the end of the last build. Row
    // widgets are destroyed later by the event loop, while the layout items are deleted at once.
    while (QLayoutItem *item = _rowsLayout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // While loading, the spinner page wins even if old categories are still held. The row area
    // stays empty.
    if (_isLoading) {
        _stack->setCurrentIndex(0);
        return;
    }
    if (_categories.isEmpty()) {
        _stack->setCurrentIndex(1);
        return;
    }
    const AppLocalizations &l10n = AppLocalizations::of(this);
    const ColorScheme &c = Theme::colors();
    for (const Record &category : std::as_const(_categories)) {
        // A missing or non-numeric id becomes 0.
        const qint64 id = category.value(QStringLiteral("id")).toLongLong();
        const QString name = category.value(QStringLiteral("name")).toString();
        auto *row = new QWidget(_rows);
        row->setObjectName(QStringLiteral("categoryRow"));
        row->setProperty("categoryId", id);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(16, 6, 8, 6);
        auto *title = new QLabel(name, row);
        title->setObjectName(QStringLiteral("categoryName"));
        // Plain text format shows a decrypted name that contains markup literally.
        title->setTextFormat(Qt::PlainText);
        Theme::setTextRole(title, TextRole::Body);
        auto *rename = new QToolButton(row);
        rename->setObjectName(QStringLiteral("renameButton"));
        rename->setIcon(Icons::icon(Icons::Edit));
        rename->setToolTip(l10n.renameTooltip());
        rename->setAccessibleName(l10n.renameTooltip());
        auto *remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("deleteButton"));
        remove->setIcon(Icons::icon(Icons::Delete, c.error));
        remove->setToolTip(l10n.deleteText());
        remove->setAccessibleName(l10n.deleteText());
        line->addWidget(title, 1);
        line->addWidget(rename);
        line->addWidget(remove);
        // The id and name are captured by value at build time. Each rebuild makes fresh
        // connections.
        connect(rename, &QToolButton::clicked, this, [this, id, name] { _renameCategory(id, name); });
        connect(remove, &QToolButton::clicked, this, [this, id, name] { _deleteCategory(id, name); });
        _rowsLayout->addWidget(row);
        auto *divider = new QFrame(_rows);
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color: %1;").arg(c.outlineVariant.name()));
        _rowsLayout->addWidget(divider);
    }
    // The stretch keeps the rows packed at the top of the scroll area.
    _rowsLayout->addStretch(1);
    _stack->setCurrentIndex(2);
}

QCoro::Task<> ManageCategoriesScreen::_loadAndDecryptCategories()
{
    QPointer<ManageCategoriesScreen> self(this);
    // The spinner page is shown before the first suspension.
    _isLoading = true;
    _rebuildRows();
    const VaultKey key = _vaultKey;
    try {
        const QList<Record> rows = co_await DatabaseHelper::instance().getAllCategories();
        QList<Record> decrypted;
        decrypted.reserve(rows.size());
        CryptoService crypto;
        for (const Record &row : rows) {
            const QVariant name = row.value(QStringLiteral("name"));
            // A name that is not a string aborts the whole load. No partial list is kept.
            if (name.typeId() != QMetaType::QString)
                throw AppException(QStringLiteral("category without name"));
            Record copy = row;
            // The row is copied and its ciphertext name replaced with the plaintext.
            copy.insert(QStringLiteral("name"), co_await crypto.decrypt(name.toString(), key));
            decrypted.append(std::move(copy));
        }
        // The comparison ignores case, and the stable sort keeps database order for ties. For
        // example, "bank", "Apps", "apps" becomes "Apps", "apps", "bank", with Apps before apps as
        // fetched.
        std::stable_sort(decrypted.begin(), decrypted.end(), [](const Record &a, const Record &b) {
            return a.value(QStringLiteral("name")).toString().toLower() <
                   b.value(QStringLiteral("name")).toString().toLower();
        });
        if (!self)
            co_return;
        // _categories is replaced only on success. After an error the previous list stays.
        _categories = std::move(decrypted);
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        // After the error is shown, control continues to clear loading and rebuild.
        SnackBar::show(this, AppLocalizations::of(this).errorLoadingCategories(errorText(error)),
                       SnackBarStyle::Error);
    }
    _isLoading = false;
    _rebuildRows();
    // This is emitted after both a successful and a failed load.
    Q_EMIT loadFinished();
}

QCoro::Task<> ManageCategoriesScreen::_renameCategory(qint64 id, QString name)
{
    QPointer<ManageCategoriesScreen> self(this);
    const VaultKey key = _vaultKey;
    auto *dialog = new CategoryNameDialog(
        AppLocalizations::of(this).renameCategoryDialogTitle(), QString(), name,
        [id, key](QString newName) -> QCoro::Task<> {
            // The inner coroutine takes its values as parameters, so they live in its frame.
            // Captures of a coroutine lambda live in the closure object, which may be destroyed
            // before the coroutine finishes.
            return [](qint64 id, QString newName, VaultKey key) -> QCoro::Task<> {
                co_await DatabaseHelper::instance().updateCategory(id, std::move(newName), std::move(key));
            }(id, std::move(newName), key);
        },
        this);
    dialog->setObjectName(QStringLiteral("renameCategoryDialog"));
    const int result = co_await Dialogs::show(dialog);
    // The list reloads only when the dialog was accepted and the page still exists.
    if (self && result == QDialog::Accepted)
        _loadAndDecryptCategories();
}

QCoro::Task<> ManageCategoriesScreen::_deleteCategory(qint64 id, QString name)
{
    QPointer<ManageCategoriesScreen> self(this);
    auto *dialog = new DeleteCategoryDialog(
        name,
        [id]() -> QCoro::Task<> {
            // This is the same pattern as in renaming: the id is passed as a parameter so it
            // outlives the closure.
            return [](qint64 id) -> QCoro::Task<> {
                co_await DatabaseHelper::instance().deleteCategory(id);
            }(id);
        },
        this);
    const int result = co_await Dialogs::show(dialog);
    // An accepted deletion reloads the list from the database.
    if (self && result == QDialog::Accepted)
        _loadAndDecryptCategories();
}
