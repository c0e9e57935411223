#pragma once

// A modal sheet that rises from the bottom edge of the window, over a dimmed scrim.
// Clicking the scrim or pressing Escape dismisses it; Tab stays inside it.
//
// Usage (a list of options):
//   QList<BottomSheetOption> options{{Icons::Key, l10n.addPasswordOption(), {}},
//                                    {Icons::Category, l10n.addCategoryOption(), {}}};
//   QPointer<HomePage> self(this);
//   const int chosen = co_await BottomSheet::showOptions(this, options);   // -1: dismissed
//   if (!self || chosen < 0) co_return;
//
// Usage (free content):
//   auto *sheet = new BottomSheet(this);
//   sheet->contentLayout()->addWidget(...);          // call sheet->done(n) from your slots
//   const int result = co_await sheet->exec();       // awaitable, no nested event loop
//
// The sheet is deleted after it closes. Navigator::replaceAll dismisses open sheets.

#include "ui/icons.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

class QFrame;
class QVBoxLayout;

struct BottomSheetOption
{
    Icons::Name icon;
    QString title;
    QString subtitle; // may be empty
};

class BottomSheet : public QWidget
{
    Q_OBJECT
public:
    // context: any widget of the window the sheet covers.
    explicit BottomSheet(QWidget *context);
    ~BottomSheet() override;

    QVBoxLayout *contentLayout() const { return _content; }
    QFrame *panel() const { return _panel; }

    // Shows the sheet and resumes with the value given to done(), or -1 when it was
    // dismissed.
    [[nodiscard]] QCoro::Task<int> exec();

    void done(int result);
    void dismiss() { done(-1); }
    bool isOpen() const { return _open; }

    [[nodiscard]] static QCoro::Task<int> showOptions(QWidget *context,
                                                      const QList<BottomSheetOption> &options);

    // The sheet that contains widget, or nullptr.
    static BottomSheet *of(QWidget *widget);

Q_SIGNALS:
    void finished(int result);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void layoutPanel();

    QFrame *_panel;
    QVBoxLayout *_content;
    QPointer<QWidget> _previousFocus;
    bool _open = false;
    int _result = -1;
};
