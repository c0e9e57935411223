/*
 * Shows Qt's file dialogs for opening and saving, both built the same way. A dialog is created on
 * the heap as a child of the parent widget and filtered to one extension, then awaited through
 * run, which turns anything but an accepted dialog with a selected file into no path.
 */
#include "csv/qt_file_dialogs.h"

#include "ui/dialogs.h"

#include <QFileDialog>

namespace {
QString filterFor(const QString &extension)
{
    // For "csv" the filter reads "CSV (*.csv)".
    return QStringLiteral("%1 (*.%2)").arg(extension.toUpper(), extension);
}

QCoro::Task<std::optional<QString>> run(QFileDialog *dialog)
{
    QPointer<QFileDialog> guard(dialog);
    // The guard turns null if the dialog is destroyed during the await, for instance together with
    // its parent; that case counts as cancelled.
    const int result = co_await Dialogs::show(dialog);
    // The dialog is deleted on the next turn of the event loop: read it now.
    if (!guard || result != QDialog::Accepted || guard->selectedFiles().isEmpty())
        co_return std::nullopt;
    co_return guard->selectedFiles().first();
}
} // namespace

QtFileDialogs::QtFileDialogs(QWidget *parent)
    : _parent(parent)
{}

QCoro::Task<std::optional<QString>> QtFileDialogs::openFile(QString extension)
{
    if (!_parent)
        co_return std::nullopt;
    auto *dialog = new QFileDialog(_parent);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(filterFor(extension));
    co_return co_await run(dialog);
}

QCoro::Task<std::optional<QString>> QtFileDialogs::saveFile(QString title, QString proposedName,
                                                            QString extension)
{
    if (!_parent)
        co_return std::nullopt;
    auto *dialog = new QFileDialog(_parent, title);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setNameFilter(filterFor(extension));
    dialog->setDefaultSuffix(extension);
    dialog->selectFile(proposedName);
    co_return co_await run(dialog);
}
