/*
 * Runs the CSV import screen as a three-state flow: idle shows format help and a select button,
 * importing shows a spinner with the picked file's name, and finished shows the import summary and
 * its messages. _startImport asks CsvImportService for a file, then imports it with the vault key
 * and a localization catalogue. It moves _importState forward and calls _rebuild after each step.
 * _rebuild swaps the single view in the layout for the one that matches the state. _reset returns
 * to idle, and the back button pops the navigator.
 */
#include "import_screen.h"

#include "csv/qt_file_dialogs.h"
#include "database_helper.h"
#include "l10n/app_localizations.h"
#include "ui/navigator.h"
#include "ui/progress_spinner.h"
#include "ui/theme.h"

#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QLabel *centredLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// The shown name of a picked file: its last path segment (Windows or POSIX separators).
QString lastPathSegment(const QString &path)
{
    // lastIndexOf gives -1 when a separator is absent, so a bare name gives cut 0 and comes back
    // whole. Example: "C:\in\pw.csv" has its last backslash at 5, giving "pw.csv".
    const qsizetype cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    return path.mid(cut + 1);
}
} // namespace

// A given database replaces the shared DatabaseHelper instance; with no dialogs, Qt file dialogs
// parented to this screen are used.
ImportScreen::ImportScreen(VaultKey vaultKey, QWidget *parent, DatabaseHelper *database,
                           std::shared_ptr<FileDialogs> dialogs)
    : Page(parent)
    , _vaultKey(std::move(vaultKey))
    , _database(database ? *database : DatabaseHelper::instance())
    , _dialogs(dialogs ? std::move(dialogs) : std::make_shared<QtFileDialogs>(this))
{
    setObjectName(QStringLiteral("importScreen"));
    _layout = new QVBoxLayout(body());
    _layout->setContentsMargins(24, 24, 24, 24);
    // The idle view is built at once, since _importState starts at idle.
    _rebuild();
}

// Clearing the result and file name makes a later import start from empty state.
void ImportScreen::_reset()
{
    _importState = ImportState::idle;
    _importResult.reset();
    _fileName.reset();
    _rebuild();
}

QCoro::Task<> ImportScreen::_startImport()
{
    QPointer<ImportScreen> self(this);
    // Owned by this coroutine, so that an import left running by a closed screen still
    // has its service, dialogs and catalogue.
    const std::shared_ptr<FileDialogs> dialogs = _dialogs;
    CsvImportService service(_database, dialogs.get());
    const VaultKey vaultKey = _vaultKey;

    std::optional<QString> file;
    try {
        // A throwing picker is treated the same as a cancelled pick.
        file = co_await service.pickCsvFile();
    } catch (const std::exception &) {
        file.reset();
    }
    // With no file, or a screen destroyed during the pick, the state stays unchanged.
    if (!self || !file)
        co_return;

    _importState = ImportState::importing;
    _fileName = lastPathSegment(*file);
    _rebuild();

    // Looked up again from the screen's current locale name and owned by the coroutine, so it
    // stays alive across the await below.
    const std::unique_ptr<AppLocalizations> catalogue =
        lookupAppLocalizations(AppLocalizations::of(this).localeName());
    ImportResult result = co_await service.importPasswordsFromCsv(*file, vaultKey, *catalogue);
    if (!self)
        co_return;
    // The result view reads _importResult, so it is stored before the rebuild.
    _importState = ImportState::finished;
    _importResult = std::move(result);
    _rebuild();
}

void ImportScreen::_rebuild()
{
    // The title is reset on every rebuild, so it follows the current language.
    setTitle(AppLocalizations::of(this).importPasswordsTitle());
    if (_view) {
        _view->hide();
        // The old view is hidden at once but deleted on a later event loop pass, because the click
        // that started the rebuild can come from a button inside it.
        _view->deleteLater();
    }
    switch (_importState) {
    case ImportState::idle:
        _view = _buildIdleView();
        break;
    case ImportState::importing:
        _view = _buildImportingView();
        break;
    case ImportState::finished:
        _view = _buildResultView();
        break;
    }
    _layout->addWidget(_view);
}

QWidget *ImportScreen::_buildIdleView()
{
    const AppLocalizations &l10n = AppLocalizations::of(this);
    auto *view = new QWidget(body());
    view->setObjectName(QStringLiteral("idleView"));
    auto *column = new QVBoxLayout(view);
    column->addStretch();

    auto *icon = new QLabel(view);
    icon->setObjectName(QStringLiteral("fileIcon"));
    // The disabled icon mode renders the file icon greyed.
    icon->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(80, 80, QIcon::Disabled));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);

    auto *title = centredLabel(l10n.importCsvFormatTitle(), view);
    title->setObjectName(QStringLiteral("formatTitle"));
    Theme::setTextRole(title, TextRole::Title);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);

    // Shown as it stands: the catalogue's separators are the two characters "\" "n".
    auto *instructions = centredLabel(l10n.importCsvFormatInstructions(), view);
    instructions->setObjectName(QStringLiteral("formatInstructions"));
    instructions->setTextFormat(Qt::PlainText);
    column->addWidget(instructions);
    column->addSpacing(16);

    auto *select = new QPushButton(Icons::icon(Icons::Folder, Theme::colors().onPrimary),
                                   l10n.selectCsvFileButton(), view);
    select->setObjectName(QStringLiteral("selectCsvFileButton"));
    Theme::setButtonVariant(select, ButtonVariant::Filled);
    select->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The returned task is not awaited.
    connect(select, &QPushButton::clicked, this, [this] { _startImport(); });
    column->addWidget(select);
    column->addStretch();
    return view;
}

QWidget *ImportScreen::_buildImportingView()
{
    const AppLocalizations &l10n = AppLocalizations::of(this);
    auto *view = new QWidget(body());
    view->setObjectName(QStringLiteral("importingView"));
    auto *column = new QVBoxLayout(view);
    column->addStretch();
    auto *spinner = new ProgressSpinner(view);
    spinner->setObjectName(QStringLiteral("importProgress"));
    spinner->setDiameter(40);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    // With no stored name the message gets an empty string.
    auto *text = centredLabel(l10n.importingFromFile(_fileName.value_or(QString())), view);
    text->setObjectName(QStringLiteral("importingText"));
    column->addWidget(text);
    column->addStretch();
    return view;
}

QWidget *ImportScreen::_buildResultView()
{
    const AppLocalizations &l10n = AppLocalizations::of(this);
    auto *view = new QWidget(body());
    view->setObjectName(QStringLiteral("resultView"));
    auto *column = new QVBoxLayout(view);

    // Without a result, only an error text is shown, with no buttons.
    if (!_importResult) {
        auto *text = centredLabel(l10n.importUnexpectedError(), view);
        text->setObjectName(QStringLiteral("unexpectedError"));
        column->addWidget(text);
        return view;
    }
    const ImportResult &result = *_importResult;
    // Decides the icon, its colour and whether the details card appears; an empty list gives the
    // check mark and a stretch.
    const bool hasMessages = !result.messages.isEmpty();

    auto *icon = new QLabel(view);
    icon->setObjectName(QStringLiteral("resultIcon"));
    // The kind property exposes the chosen variant for lookup by property.
    icon->setProperty("kind", hasMessages ? QStringLiteral("warning") : QStringLiteral("check"));
    const QColor colour = hasMessages ? QColor(0xFF, 0x98, 0x00) : QColor(0x4C, 0xAF, 0x50); // orange / green
    icon->setText(hasMessages ? QStringLiteral("\u26A0") : QStringLiteral("\u2714"));
    icon->setStyleSheet(QStringLiteral("color: %1; font-size: 64px;").arg(colour.name()));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);

    auto *title = centredLabel(l10n.importCompletedTitle(), view);
    title->setObjectName(QStringLiteral("completedTitle"));
    Theme::setTextRole(title, TextRole::Headline);
    column->addWidget(title);

    // Gets the imported count and total rows, e.g. 8 and 10.
    auto *summary = centredLabel(l10n.importSuccessSummary(result.importedCount, result.totalRows), view);
    summary->setObjectName(QStringLiteral("summary"));
    QFont larger = summary->font();
    larger.setPointSizeF(larger.pointSizeF() * 1.15);
    summary->setFont(larger);
    column->addWidget(summary);

    if (hasMessages) {
        auto *card = new QFrame(view);
        card->setObjectName(QStringLiteral("detailsCard"));
        card->setStyleSheet(QStringLiteral("#detailsCard { background: #eeeeee; border-radius: 12px; }"));
        auto *cardLayout = new QVBoxLayout(card);
        auto *heading = new QLabel(l10n.importDetailsAndErrors(), card);
        heading->setObjectName(QStringLiteral("detailsHeading"));
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        cardLayout->addWidget(heading);
        auto *divider = new QFrame(card);
        divider->setFrameShape(QFrame::HLine);
        cardLayout->addWidget(divider);
        auto *list = new QListWidget(card);
        list->setObjectName(QStringLiteral("messageList"));
        list->setWordWrap(true);
        list->setFrameShape(QFrame::NoFrame);
        list->setStyleSheet(QStringLiteral("background: transparent;"));
        QFont small = list->font();
        small.setPointSizeF(small.pointSizeF() * 0.9);
        list->setFont(small);
        // Each message becomes one bulleted item.
        for (const QString &message : result.messages)
            list->addItem(QStringLiteral("• ") + message);
        cardLayout->addWidget(list, 1);
        // The card takes the stretch, so a long message list gets the spare height.
        column->addWidget(card, 1);
    } else {
        column->addStretch(1);
    }

    auto *again = new QPushButton(l10n.importAnotherFileButton(), view);
    again->setObjectName(QStringLiteral("importAnotherFileButton"));
    Theme::setButtonVariant(again, ButtonVariant::Filled);
    // Returns to the idle view for another pick.
    connect(again, &QPushButton::clicked, this, [this] { _reset(); });
    column->addWidget(again);

    auto *back = new QPushButton(l10n.importBackToSettingsButton(), view);
    back->setObjectName(QStringLiteral("importBackToSettingsButton"));
    Theme::setButtonVariant(back, ButtonVariant::Text);
    connect(back, &QPushButton::clicked, this, [this] {
        // Pops only when a navigator is found.
        if (Navigator *navigator = Navigator::of(this))
            navigator->pop();
    });
    column->addWidget(back);
    return view;
}
