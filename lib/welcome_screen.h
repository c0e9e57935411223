#pragma once

#include "ui/page.h"

class QLabel;
class QPushButton;

// The first screen on a machine without a vault: create a new vault (set-up) or
// restore a synced one onto this machine.
class WelcomeScreen : public Page
{
    Q_OBJECT
public:
    explicit WelcomeScreen(QWidget *parent = nullptr);

    QPushButton *createButton() const { return _create; }
    QPushButton *restoreButton() const { return _restore; }

private:
    void openRestore();

    QLabel *_title;
    QLabel *_subtitle;
    QPushButton *_create;
    QPushButton *_restore;
};
