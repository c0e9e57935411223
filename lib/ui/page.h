#pragma once

// A screen with a title bar: optional back arrow (shown when the navigator can go
// back), the title, and action buttons on the right; the body below.
//
// Usage:
//   class SettingsScreen : public Page {
//       SettingsScreen(...) : Page() {
//           setTitle(AppLocalizations::of(this).settingsTitle());
//           QToolButton *sync = addAppBarAction(Icons::Sync, l10n.syncTooltip());
//           auto *layout = new QVBoxLayout(body());
//           ...
//       }
//   };
//   Page::centred(content, 440) wraps content in a scrollable, centred column.
// setBackButton(BackButton::Hidden) removes the arrow (set-up screen). The back arrow
// and Alt+Left pop the navigator.

#include "ui/icons.h"

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QToolButton;

class Page : public QWidget
{
    Q_OBJECT
public:
    enum class BackButton
    {
        Automatic,
        Hidden
    };

    explicit Page(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    void setBackButton(BackButton mode);
    void setAppBarVisible(bool visible);
    QToolButton *addAppBarAction(Icons::Name icon, const QString &toolTip);
    QWidget *body() const { return _body; }

    // A scroll area showing content centred, at most maxWidth wide.
    static QWidget *centred(QWidget *content, int maxWidth = 440);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateBackButton();

    QWidget *_appBar;
    QToolButton *_back;
    QLabel *_title;
    QHBoxLayout *_actions;
    QWidget *_body;
    BackButton _backMode = BackButton::Automatic;
};
