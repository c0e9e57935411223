/*
 * Builds the unlocked-vault screen: a drawn app bar with title, counter, sync and settings buttons
 * and a search field, then a category filter bar, then a list area. The list area stacks a loading
 * page, an empty message and the entry list, with a syncing layer and a floating add button placed
 * over it by hand. Data enters through _loadInitialData, which decrypts the vault, reads the
 * stored token and device id, and hands the entries to PasswordListModel. _filterPasswords then
 * pushes the search text and chosen category into the model and refreshes the counter and the
 * visible page. Each add, edit, delete or new-category dialog writes through DatabaseHelper and
 * reruns _loadInitialData while the page still exists.
 */
#include "home_page.h"

#include "app_exception.h"
#include "category_filter_bar.h"
#include "category_name_dialog.h"
#include "crypto_service.h"
#include "l10n/app_localizations.h"
#include "password_details_dialog.h"
#include "password_form_dialog.h"
#include "password_list_delegate.h"
#include "password_list_model.h"
#include "platform/heap_tuning.h"
#include "preference_keys.h"
#include "preference_store.h"
#include "settings_screen.h"
#include "ui/bottom_sheet.h"
#include "ui/dialogs.h"
#include "ui/icons.h"
#include "ui/navigator.h"
#include "ui/progress_spinner.h"
#include "ui/snack_bar.h"
#include "ui/theme.h"

#include <QAction>
#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Put in front of the error text of a failed load, both in the debug output and in the error snack
// bar.
const QString kLoadErrorPrefix = QStringLiteral("Error al cargar datos: ");

// The caller adds the button to the title row; its tooltip and accessible name are set later in
// _retranslate, so they follow language changes.
QToolButton *appBarButton(QWidget *parent, Icons::Name icon, const QString &name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(Icons::icon(icon, Theme::colors().onPrimary));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    return button;
}

} // namespace

// The model and delegate are children of the page. The delegate's callback calls
// AppLocalizations::of(this) on each call, so the no-site label it gets matches the current
// language.
MyHomePage::MyHomePage(VaultKey vaultKey, QWidget *parent)
    : Page(parent)
    , _vaultKey(std::move(vaultKey))
    , _model(new PasswordListModel(this))
    , _delegate(
          new PasswordListDelegate([this] { return AppLocalizations::of(this).passwordEntryNoSite(); }, this))
{
    setObjectName(QStringLiteral("homePage"));
    // The home screen draws its own, taller app bar: title, counter, actions and search.
    setAppBarVisible(false);
    // The style sheets below embed these colours' names as text, so they keep the theme as it was
    // at construction.
    const ColorScheme &c = Theme::colors();

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("homeAppBar"));
    header->setAttribute(Qt::WA_StyledBackground);
    // Rules are scoped to the header's object name, so the background and button hover rules do
    // not reach the rest of the page.
    header->setStyleSheet(
        QStringLiteral("#homeAppBar { background: %1; }"
                       "#homeAppBar QToolButton:hover { background: rgba(255,255,255,0.12); }"
                       "#homeAppBar QToolButton:disabled { background: transparent; }")
            .arg(c.primary.name()));
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(16, 10, 12, 12);
    headerLayout->setSpacing(8);
    auto *titleRow = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    _title = new QLabel(header);
    _title->setObjectName(QStringLiteral("homeTitle"));
    QFont titleFont = _title->font();
    titleFont.setBold(true);
    // Scaled from the inherited size, e.g. a 10 pt font becomes 13.5 pt.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.35);
    _title->setFont(titleFont);
    _title->setStyleSheet(QStringLiteral("color: white;"));
    _subtitle = new QLabel(header);
    _subtitle->setObjectName(QStringLiteral("homeSubtitle"));
    QFont subtitleFont = _subtitle->font();
    subtitleFont.setPointSizeF(subtitleFont.pointSizeF() * 0.9);
    _subtitle->setFont(subtitleFont);
    _subtitle->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.85);"));
    titles->addWidget(_title);
    titles->addWidget(_subtitle);
    titleRow->addLayout(titles, 1);
    _syncButton = appBarButton(header, Icons::Sync, QStringLiteral("syncButton"));
    _settingsButton = appBarButton(header, Icons::Settings, QStringLiteral("settingsButton"));
    titleRow->addWidget(_syncButton);
    titleRow->addWidget(_settingsButton);
    headerLayout->addLayout(titleRow);

    _searchField = new QLineEdit(header);
    _searchField->setObjectName(QStringLiteral("searchField"));
    // A 22 px radius on a 44 px minimum height is half the height, which rounds both ends fully.
    _searchField->setStyleSheet(
        QStringLiteral("QLineEdit { background: white; border: none; border-radius: 22px;"
                       " min-height: 44px; padding: 0 8px; color: %1; }"
                       "QLineEdit:focus { border: none; padding: 0 8px; }")
            .arg(c.onSurface.name()));
    _searchField->addAction(Icons::icon(Icons::Search, c.onSurfaceVariant), QLineEdit::LeadingPosition);
    // Only the trailing action is kept: its visibility follows the text, and triggering it clears
    // the field.
    _clearSearch =
        _searchField->addAction(Icons::icon(Icons::Close, c.onSurfaceVariant), QLineEdit::TrailingPosition);
    _clearSearch->setObjectName(QStringLiteral("clearSearchButton"));
    _clearSearch->setVisible(false);
    headerLayout->addWidget(_searchField);

    // Stays hidden until loading ends and _buildCategoryFilterBar shows it.
    _filterBar = new CategoryFilterBar(this);
    _filterBar->hide();

    _listArea = new QWidget(this);
    _listArea->setObjectName(QStringLiteral("listArea"));
    _listStack = new QStackedWidget(_listArea);
    auto *areaLayout = new QVBoxLayout(_listArea);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->addWidget(_listStack);

    auto *loadingPage = new QWidget;
    auto *loadingLayout = new QVBoxLayout(loadingPage);
    _spinner = new ProgressSpinner(loadingPage);
    _spinner->setObjectName(QStringLiteral("loadingIndicator"));
    _spinner->setDiameter(40);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(_spinner, 0, Qt::AlignHCenter);
    loadingLayout->addStretch(1);

    _emptyMessage = new QLabel;
    _emptyMessage->setObjectName(QStringLiteral("emptyMessage"));
    _emptyMessage->setAlignment(Qt::AlignCenter);
    _emptyMessage->setWordWrap(true);
    _emptyMessage->setMargin(24);
    _emptyMessage->setStyleSheet(QStringLiteral("color: grey; font-size: 13pt;"));

    // The list, like the empty label and loading page, has no parent yet; adding it to _listStack
    // below reparents it.
    _list = new QListView;
    _list->setObjectName(QStringLiteral("passwordList"));
    _list->setModel(_model);
    _list->setItemDelegate(_delegate);
    // Uniform heights let the view lay out ten thousand rows without asking each one.
    _list->setUniformItemSizes(true);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Per-pixel scrolling moves 24 px per single step instead of a whole row.
    _list->verticalScrollBar()->setSingleStep(24);
    // With no selection, a click still emits clicked, which opens the details dialog.
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setMouseTracking(true);
    _list->setSpacing(0);
    _list->setStyleSheet(QStringLiteral("QListView { background: transparent; padding-top: 4px; }"));
    // Hover attribute plus mouse tracking make the viewport receive hover events as the pointer
    // moves over rows.
    _list->viewport()->setAttribute(Qt::WA_Hover);
    _list->setCursor(Qt::PointingHandCursor);

    // The insertion order fixes the indexes _updateBody relies on: 0 loading, 1 empty message, 2
    // list.
    _listStack->addWidget(loadingPage);
    _listStack->addWidget(_emptyMessage);
    _listStack->addWidget(_list);

    // Child of the list area but outside its layout, so it floats over the stack; _placeOverlays
    // sizes it to the list area.
    _syncingLayer = new QWidget(_listArea);
    _syncingLayer->setObjectName(QStringLiteral("syncingLayer"));
    _syncingLayer->setAttribute(Qt::WA_StyledBackground);
    _syncingLayer->setStyleSheet(QStringLiteral("#syncingLayer { background: rgba(0,0,0,128); }"));
    auto *syncLayout = new QVBoxLayout(_syncingLayer);
    auto *syncSpinner = new ProgressSpinner(_syncingLayer);
    syncSpinner->setColor(Qt::white);
    syncSpinner->setDiameter(40);
    _syncingText = new QLabel(_syncingLayer);
    _syncingText->setStyleSheet(QStringLiteral("color: white;"));
    _syncingText->setAlignment(Qt::AlignCenter);
    syncLayout->addStretch(1);
    syncLayout->addWidget(syncSpinner, 0, Qt::AlignHCenter);
    syncLayout->addSpacing(16);
    syncLayout->addWidget(_syncingText);
    syncLayout->addStretch(1);
    _syncingLayer->hide();

    // Outside body's layout too; it is positioned by hand in _placeOverlays.
    _addButton = new QToolButton(body());
    _addButton->setObjectName(QStringLiteral("addButton"));
    _addButton->setIcon(Icons::icon(Icons::Add, c.onPrimaryContainer));
    _addButton->setIconSize(QSize(26, 26));
    _addButton->setFixedSize(56, 56);
    _addButton->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border-radius: 16px; border: none; }"
                       "QToolButton:hover { background: %2; }")
            .arg(c.primaryContainer.name(), c.primaryContainer.darker(106).name()));

    auto *layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    // A later update banner goes here, between the app bar and the filter bar.
    layout->addWidget(_filterBar);
    layout->addWidget(_listArea, 1);
    // Resizes of body and of the list area both move the overlays, since each one's geometry
    // depends on a different widget.
    body()->installEventFilter(this);
    _listArea->installEventFilter(this);

    // Every edit refilters at once; no debounce is applied.
    connect(_searchField, &QLineEdit::textChanged, this, [this](const QString &text) {
        _clearSearch->setVisible(!text.isEmpty());
        _filterPasswords();
    });
    // Clearing emits textChanged with empty text, so the lambda above hides the action and
    // refilters.
    connect(_clearSearch, &QAction::triggered, _searchField, &QLineEdit::clear);
    connect(_filterBar, &CategoryFilterBar::categoryChosen, this, &MyHomePage::_selectCategory);
    // The view row is used as the model row for the record; an invalid index does nothing.
    connect(_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            _showPasswordDetailsDialog(_model->recordAt(index.row()));
    });
    // The returned task is not awaited here.
    connect(_addButton, &QToolButton::clicked, this, [this] { _showAddOptionsSheet(); });
    connect(_settingsButton, &QToolButton::clicked, this, &MyHomePage::_openSettings);

    // At this point _isLoading is true and the token is empty, so the loading page shows and the
    // sync button starts disabled.
    _retranslate();
    _updateSyncButton();
    _updateBody();
    // A vault is open: keep freed heap for the reloads (see platform/heap_tuning.h).
    keepFreedHeap(true);
}

MyHomePage::~MyHomePage()
{
    // The decrypted lists go with this screen (its model is a child, freed after this body):
    // from here on freed heap goes back to the system instead of being kept for reuse.
    keepFreedHeap(false);
}

const MyHomePage::RecordList &MyHomePage::passwords() const
{
    return _model->passwords();
}

MyHomePage::RecordList MyHomePage::filteredPasswords() const
{
    return _model->filteredPasswords();
}

// _loadStarted makes only the first show start a load; later reloads come from edits, deletes and
// the settings page closing.
void MyHomePage::showEvent(QShowEvent *event)
{
    Page::showEvent(event);
    if (!_loadStarted) {
        _loadStarted = true;
        // After the first frame: the screen appears at once, with its progress indicator.
        QTimer::singleShot(0, this, [this] { _loadInitialData(); });
    }
    // Shown widgets can have their final size only now, so the overlays are placed again.
    _placeOverlays();
}

void MyHomePage::changeEvent(QEvent *event)
{
    // Texts are reapplied before the event reaches the base class.
    if (event->type() == QEvent::LanguageChange)
        _retranslate();
    Page::changeEvent(event);
}

// Never consumes the event; it only repositions overlays and passes everything on.
bool MyHomePage::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == body() || watched == _listArea) && event->type() == QEvent::Resize)
        _placeOverlays();
    return Page::eventFilter(watched, event);
}

// Example: a 400x700 body moves the 56x56 button to (324, 624), 20 px from the right and bottom
// edges. raise keeps it above the other children of body.
void MyHomePage::_placeOverlays()
{
    _syncingLayer->setGeometry(_listArea->rect());
    _addButton->move(body()->width() - _addButton->width() - 20,
                     body()->height() - _addButton->height() - 20);
    _addButton->raise();
}

// Runs from the constructor and on each language change; besides labels it refreshes the counter,
// the empty-message text and, once loading has ended, the filter bar's "all" label.
void MyHomePage::_retranslate()
{
    const AppLocalizations &l10n = AppLocalizations::of(this);
    setTitle(l10n.homeScreenTitle());
    _title->setText(l10n.homeScreenTitle());
    _syncButton->setToolTip(l10n.syncButtonTooltip());
    _syncButton->setAccessibleName(l10n.syncButtonTooltip());
    _settingsButton->setToolTip(l10n.settingsButtonTooltip());
    _settingsButton->setAccessibleName(l10n.settingsButtonTooltip());
    _searchField->setPlaceholderText(l10n.searchBySiteHint());
    _searchField->setAccessibleName(l10n.searchBySiteHint());
    _clearSearch->setToolTip(l10n.clearSearchButtonTooltip());
    _clearSearch->setText(l10n.clearSearchButtonTooltip());
    _addButton->setToolTip(l10n.addButtonTooltip());
    _addButton->setAccessibleName(l10n.addButtonTooltip());
    _syncingText->setText(l10n.syncingMessage());
    _updateCounter();
    _updateBody();
    if (!_isLoading)
        _buildCategoryFilterBar();
}

void MyHomePage::_updateCounter()
{
    // Passes shown count then total count, e.g. 3 and 10 when a search matches three of ten
    // entries.
    _subtitle->setText(
        AppLocalizations::of(this).homePasswordsSubtitle(_model->shownCount(), _model->totalCount()));
}

// Picks the stack page: loading shows 0; no shown rows shows 1; otherwise 2. Example: five saved
// entries with search text matching none gives filtering true and noResultsFound, while an empty
// vault with no search and no category gives noPasswordsSaved.
void MyHomePage::_updateBody()
{
    if (_isLoading) {
        _listStack->setCurrentIndex(0);
        return;
    }
    if (_model->shownCount() == 0) {
        const AppLocalizations &l10n = AppLocalizations::of(this);
        const bool filtering = !_searchField->text().isEmpty() || _selectedCategoryId.has_value();
        _emptyMessage->setText(filtering ? l10n.noResultsFound() : l10n.noPasswordsSaved());
        _listStack->setCurrentIndex(1);
        return;
    }
    _listStack->setCurrentIndex(2);
}

void MyHomePage::_updateSyncButton()
{
    // Enabled only with a non-empty token and no sync running; the token stays empty when none is
    // stored or the load failed.
    _syncButton->setEnabled(!_apiToken.isEmpty() && !_isSyncing);
}

void MyHomePage::setSyncing(bool syncing)
{
    _isSyncing = syncing;
    _syncingLayer->setVisible(syncing);
    // Raised so the layer covers the list stack, which was laid out after it was created.
    if (syncing)
        _syncingLayer->raise();
    _updateSyncButton();
}

void MyHomePage::_buildCategoryFilterBar()
{
    if (_isLoading) {
        _filterBar->hide();
        return;
    }
    // The current selection is passed back so the rebuilt bar keeps it marked.
    _filterBar->setCategories(AppLocalizations::of(this).categoryFilterAll(), _categories,
                              _selectedCategoryId);
    _filterBar->show();
}

void MyHomePage::_selectCategory(std::optional<qint64> categoryId)
{
    // A repeated choice, including two empty selections, returns without refiltering.
    if (categoryId == _selectedCategoryId)
        return;
    _selectedCategoryId = categoryId;
    _filterPasswords();
}

void MyHomePage::_filterPasswords()
{
    // The counter and the body both read the model's counts, so they must run after setFilter.
    _model->setFilter(_searchField->text(), _selectedCategoryId);
    _updateCounter();
    _updateBody();
}

QCoro::Task<> MyHomePage::_loadInitialData()
{
    // self turns null if the page is destroyed while suspended, and the key is copied so no member
    // is read after an await.
    QPointer<MyHomePage> self(this);
    const VaultKey key = _vaultKey;
    try {
        DatabaseHelper::DecryptedVault vault = co_await DatabaseHelper::instance().loadDecryptedVault(key);
        PreferenceStore *preferences = co_await PreferenceStore::instance();
        const std::optional<QString> storedToken = preferences->getString(PreferenceKeys::apiToken);
        const std::optional<QString> deviceId = preferences->getString(PreferenceKeys::deviceId);
        QString token;
        // The token is decrypted only when one is stored and non-empty; otherwise it stays empty.
        if (storedToken && !storedToken->isEmpty())
            token = co_await CryptoService().decrypt(*storedToken, key);
        // Nothing on the page is touched before this check, so a page closed during the awaits is
        // left alone.
        if (!self)
            co_return;
        _categories = std::move(vault.categories);
        _apiToken = token;
        _deviceId = deviceId;
        _isLoading = false;
        // A reload after an edit keeps the reader where they were.
        const int scrolled = _list->verticalScrollBar()->value();
        _model->setPasswords(std::move(vault.passwords), std::move(vault.siteKeys),
                             std::move(vault.usernameKeys));
        _buildCategoryFilterBar();
        _updateSyncButton();
        _filterPasswords();
        // QScrollBar clamps the restored value to the new range, so a shorter list ends at its
        // bottom.
        _list->verticalScrollBar()->setValue(scrolled);
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        qDebug().noquote() << kLoadErrorPrefix + errorText(error);
        SnackBar::show(this, kLoadErrorPrefix + errorText(error), SnackBarStyle::Error);
        // Loading still ends, so the empty page or old list replaces the spinner.
        _isLoading = false;
        _buildCategoryFilterBar();
        _filterPasswords();
    }
    // Not reached when the page was destroyed during the awaits.
    Q_EMIT loadFinished();
}

void MyHomePage::_openSettings()
{
    Navigator *navigator = Navigator::of(this);
    // Without a navigator no settings page is created.
    if (!navigator)
        return;
    auto *settings = new SettingsScreen(_vaultKey);
    // However the settings page goes away, the vault may have changed under it.
    connect(settings, &QObject::destroyed, this, [this] { _loadInitialData(); });
    navigator->push(settings);
}

QCoro::Task<> MyHomePage::_showAddOptionsSheet()
{
    QPointer<MyHomePage> self(this);
    const AppLocalizations &l10n = AppLocalizations::of(this);
    const QList<BottomSheetOption> options{{Icons::Key, l10n.newPassword(), {}},
                                           {Icons::Category, l10n.newCategory(), {}}};
    // Option 0 adds an entry, option 1 adds a category; any other returned value does nothing.
    const int chosen = co_await BottomSheet::showOptions(this, options);
    if (!self)
        co_return;
    if (chosen == 0)
        co_await _showAddPasswordDialog();
    else if (chosen == 1)
        co_await _showAddCategoryDialog();
}

QCoro::Task<> MyHomePage::_showAddPasswordDialog()
{
    // The form gets the save callback, no existing entry and the current categories; the
    // callback's task writes and then reloads.
    auto *dialog = new PasswordFormDialog([this](Record input) { return _addPassword(std::move(input)); },
                                          std::nullopt, _categories, this);
    co_await Dialogs::show(dialog);
}

QCoro::Task<> MyHomePage::_addPassword(Record input)
{
    QPointer<MyHomePage> self(this);
    const VaultKey key = _vaultKey;
    // Exceptions from addPassword are not caught here; they reach whoever awaits the returned
    // task.
    co_await DatabaseHelper::instance().addPassword(std::move(input), key);
    if (self)
        co_await _loadInitialData();
}

QCoro::Task<> MyHomePage::_showEditPasswordDialog(Record entry)
{
    // The id is read before the entry goes to the dialog; the lambda captures it, so the update
    // targets that row.
    const qint64 id = entry.value(QStringLiteral("id")).toLongLong();
    auto *dialog = new PasswordFormDialog(
        [this, id](Record input) { return _updatePassword(id, std::move(input)); }, entry, _categories, this);
    co_await Dialogs::show(dialog);
}

QCoro::Task<> MyHomePage::_updatePassword(qint64 id, Record input)
{
    QPointer<MyHomePage> self(this);
    const VaultKey key = _vaultKey;
    co_await DatabaseHelper::instance().updatePassword(id, std::move(input), key);
    if (self)
        co_await _loadInitialData();
}

QCoro::Task<> MyHomePage::_showPasswordDetailsDialog(Record entry)
{
    QPointer<MyHomePage> self(this);
    auto *dialog = new PasswordDetailsDialog(entry, this);
    // guard lets the callbacks close the dialog only while it exists; self keeps them from
    // starting work on a destroyed page.
    QPointer<PasswordDetailsDialog> guard(dialog);
    dialog->setOnEdit([this, self, guard, entry] {
        // The details dialog is rejected before the edit form opens or the delete starts.
        if (guard)
            guard->reject();
        if (self)
            _showEditPasswordDialog(entry);
    });
    dialog->setOnDelete([this, self, guard, entry] {
        if (guard)
            guard->reject();
        if (self)
            _deletePassword(entry.value(QStringLiteral("id")).toLongLong());
    });
    co_await Dialogs::show(dialog);
}

QCoro::Task<> MyHomePage::_deletePassword(qint64 id)
{
    QPointer<MyHomePage> self(this);
    try {
        // On failure only a debug line is written and no reload happens.
        co_await DatabaseHelper::instance().deletePassword(id);
        if (self)
            co_await _loadInitialData();
    } catch (const std::exception &error) {
        // The list stays as it was; the delete has no message of its own.
        qDebug().noquote() << QStringLiteral("Error al eliminar: ") + errorText(error);
    }
}

QCoro::Task<> MyHomePage::_showAddCategoryDialog()
{
    const AppLocalizations &l10n = AppLocalizations::of(this);
    // Uses the newCategory text for the first two arguments and starts with an empty name.
    auto *dialog = new CategoryNameDialog(
        l10n.newCategory(), l10n.newCategory(), QString(),
        [this](QString name) { return _addCategory(std::move(name)); }, this);
    dialog->setObjectName(QStringLiteral("newCategoryDialog"));
    co_await Dialogs::show(dialog);
}

QCoro::Task<> MyHomePage::_addCategory(QString name)
{
    QPointer<MyHomePage> self(this);
    const VaultKey key = _vaultKey;
    // Same pattern as _addPassword: write with a copied key, then reload only if the page still
    // exists.
    co_await DatabaseHelper::instance().addCategory(std::move(name), key);
    if (self)
        co_await _loadInitialData();
}
