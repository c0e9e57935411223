#pragma once

// The main screen's strip of category chips: "all" first, then one chip per category.
// Centred while it fits the window, scrollable sideways (with its own scrollbar and
// the mouse wheel) when it does not. Exactly one chip is selected; clicking the
// selected chip again changes nothing.

#include <QList>
#include <QScrollArea>
#include <QVariantMap>

#include <optional>

class QButtonGroup;
class QHBoxLayout;
class QPushButton;

class CategoryFilterBar : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr int kHeight = 50;

    explicit CategoryFilterBar(QWidget *parent = nullptr);

    // Rebuilds the chips: allText first, then each category record's decrypted "name".
    void setCategories(const QString &allText, const QList<QVariantMap> &categories,
                       std::optional<qint64> selectedId);
    QList<QPushButton *> chips() const { return _chips; }

Q_SIGNALS:
    // A chip that was not selected has been chosen (none: the "all" chip).
    void categoryChosen(std::optional<qint64> categoryId);

protected:
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPushButton *addChip(const QString &text, std::optional<qint64> id, bool selected);

    QWidget *_strip;
    QHBoxLayout *_layout;
    QButtonGroup *_group;
    QList<QPushButton *> _chips;
    QList<std::optional<qint64>> _ids;
    std::optional<qint64> _selected;
};
