#pragma once

// The settings' choice of the auto-lock period: a simple dialog with one option per
// period (never, 1, 3, 5, 10 minutes). It does not mark the current period.

#include "ui/dialogs.h"

#include <QCoro/QCoroTask>

#include <optional>

class AutoLockDialog : public AppDialog
{
    Q_OBJECT
public:
    explicit AutoLockDialog(QWidget *parent);

    // The periods offered, in order, in minutes (0 = never).
    static const QList<int> &choices();

    // The chosen number of minutes; none when the dialog was dismissed.
    std::optional<int> chosenMinutes() const { return _chosen; }

    // Shows the dialog and resumes with the choice (none when dismissed).
    [[nodiscard]] static QCoro::Task<std::optional<int>> choose(QWidget *parent);

private:
    std::optional<int> _chosen;
};
