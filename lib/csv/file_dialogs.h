#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// The platform's file-open and file-save dialogs, as the CSV import and export use them.
// The core only knows this interface; the widget layer supplies the real dialogs
// (QtFileDialogs) and tests answer them with a FakeFileDialogs.
class FileDialogs
{
public:
    virtual ~FileDialogs() = default;

    // A single existing file, filtered to `extension` (without the dot); none when cancelled.
    [[nodiscard]] virtual QCoro::Task<std::optional<QString>> openFile(QString extension) = 0;

    // The path to write to, proposing `proposedName` and filtering to `extension`; none
    // when cancelled.
    [[nodiscard]] virtual QCoro::Task<std::optional<QString>> saveFile(QString title, QString proposedName,
                                                                       QString extension) = 0;
};
