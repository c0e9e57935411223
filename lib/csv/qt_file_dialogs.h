#pragma once

#include "csv/file_dialogs.h"

#include <QPointer>
#include <QWidget>

// The real file dialogs, window-modal over `parent` and awaited without a nested event
// loop. When parent goes away while a dialog is open, the dialog goes with it and the
// answer is "cancelled".
class QtFileDialogs : public FileDialogs
{
public:
    explicit QtFileDialogs(QWidget *parent);

    QCoro::Task<std::optional<QString>> openFile(QString extension) override;
    QCoro::Task<std::optional<QString>> saveFile(QString title, QString proposedName,
                                                 QString extension) override;

private:
    QPointer<QWidget> _parent;
};
