#pragma once

// Paints one row of the main screen's list as a card: a key icon, the site in bold
// (or a fallback text when the entry has no site) and "#n" at its end. Rows are
// painted, not built as widgets, so a view of ten thousand entries costs only the
// rows on screen.

#include <QPixmap>
#include <QStyledItemDelegate>

#include <functional>

class PasswordListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 64;

    // noSiteText: read each time a row without site is painted (the catalogue may change).
    PasswordListDelegate(std::function<QString()> noSiteText, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Rows painted since the last reset (benchmarks check that scrolling paints only
    // what is visible).
    qint64 paintedRows() const { return _painted; }
    void resetPaintedRows() { _painted = 0; }

private:
    std::function<QString()> _noSiteText;
    mutable QPixmap _keyIcon;
    mutable qreal _keyIconRatio = 0;
    mutable qint64 _painted = 0;
};
