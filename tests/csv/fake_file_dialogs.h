#pragma once

#include "csv/file_dialogs.h"

#include <QStringList>

#include <functional>

// Answers the file dialogs with prepared paths (none = the user cancelled) and records
// what was asked, since a real platform dialog cannot be driven from a test.
class FakeFileDialogs : public FileDialogs
{
public:
    std::optional<QString> openAnswer;
    std::optional<QString> saveAnswer;
    QStringList asked;            // "open <ext>" / "save <title>|<name>|<ext>"
    std::function<void()> onSave; // runs while the save dialog would be open

    QCoro::Task<std::optional<QString>> openFile(QString extension) override
    {
        asked.append(QStringLiteral("open ") + extension);
        // QCoro moves from what co_return names, even a member: hand out a copy.
        co_return std::optional<QString>(openAnswer);
    }

    QCoro::Task<std::optional<QString>> saveFile(QString title, QString proposedName,
                                                 QString extension) override
    {
        asked.append(QStringLiteral("save %1|%2|%3").arg(title, proposedName, extension));
        if (onSave)
            onSave();
        co_return std::optional<QString>(saveAnswer);
    }
};
