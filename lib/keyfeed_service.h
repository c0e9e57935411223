#pragma once

#include <QString>

#include <QCoro/QCoroTask>

// The app's side of auto-type: starts the keyfeed helper that lies next to the app's
// executable, hands it the user name and the password on its standard input, and waits
// for it to finish. The helper switches to the previously active window and types.
class KeyfeedService
{
public:
    // The process-wide instance, starting the helper from the app's own directory.
    static KeyfeedService &instance();

    // `helperDirectory` empty: the directory of the running executable.
    explicit KeyfeedService(QString helperDirectory = {});

    // Finishes when the helper ended with status 0. Otherwise brings the app's window
    // back and fails with an AppException: "No se pudo iniciar el programa ayudante de
    // Auto-Type: " + why when the helper could not be started or fed, "Error de
    // Auto-Type: " + its trimmed standard error when it ended with another status.
    QCoro::Task<> perform(QString username, QString password);

    // "keyfeed.exe" on Windows, "keyfeed" elsewhere.
    static QString helperFileName();

    QString helperPath() const;

private:
    QString _helperDirectory;
};
