/*
 * Paints each list row as a rounded card in theme colours: a brighter background under the mouse,
 * a primary-coloured outline when focused, a key icon at the left, the row's "#n" right-aligned,
 * and the site title in a larger bold font, cut with an ellipsis to fit between them. The key
 * pixmap is cached across paints and rebuilt only when the target's device pixel ratio changes.
 * Every paint call increments the painted-row counter, so scrolling can be measured by how many
 * rows were actually drawn.
 */
#include "password_list_delegate.h"

#include "password_list_model.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kHorizontalMargin = 12;
constexpr int kVerticalMargin = 4;
constexpr int kIconSize = 24;
} // namespace

PasswordListDelegate::PasswordListDelegate(std::function<QString()> noSiteText, QObject *parent)
    : QStyledItemDelegate(parent)
    , _noSiteText(std::move(noSiteText))
{}

QSize PasswordListDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The view stretches rows to its width; only the height matters here.
    return {1, kRowHeight};
}

void PasswordListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    ++_painted;
    const ColorScheme &c = Theme::colors();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    // The card is inset 12 px left and right and 4 px above and below. With the 64 px row this
    // gives a 56 px card and an 8 px gap between neighbouring cards.
    const QRect card =
        option.rect.adjusted(kHorizontalMargin, kVerticalMargin, -kHorizontalMargin, -kVerticalMargin);
    QColor background = c.surfaceContainer;
    if (option.state & QStyle::State_MouseOver)
        background = c.surfaceContainerHigh;
    painter->setPen(Qt::NoPen);
    painter->setBrush(background);
    painter->drawRoundedRect(card, 12, 12);
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(c.primary, 2));
        painter->setBrush(Qt::NoBrush);
        // Inset by one pixel so the 2 px pen lies entirely inside the card and is not half clipped
        // at the row edge.
        painter->drawRoundedRect(QRectF(card).adjusted(1, 1, -1, -1), 12, 12);
    }

    // A missing paint device counts as ratio 1.0. The initial cached ratio of 0 and the null
    // pixmap force a build on the first paint; after that the icon is rebuilt only when, for
    // example, the window moves to a screen with different scaling.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    if (_keyIcon.isNull() || _keyIconRatio != ratio) {
        _keyIcon = Icons::pixmap(Icons::Key, kIconSize, c.primary, ratio);
        _keyIconRatio = ratio;
    }
    const int iconX = card.left() + 16;
    // Centres the icon vertically in the card: in a 56 px card it starts (56 - 24) / 2 = 16 px
    // below the card top.
    const int iconY = card.top() + (card.height() - kIconSize) / 2;
    painter->drawPixmap(QRect(iconX, iconY, kIconSize, kIconSize), _keyIcon);

    const QString number =
        QStringLiteral("#") + QString::number(index.data(PasswordListModel::NumberRole).toInt());
    QFont numberFont = option.font;
    painter->setFont(numberFont);
    const QFontMetrics numberMetrics(numberFont);
    const int numberWidth = numberMetrics.horizontalAdvance(number);
    // The number is laid out before the title, with its right edge 16 px inside the card, because
    // the title gets only the width left over in front of it.
    const QRect numberRect(card.right() - 16 - numberWidth, card.top(), numberWidth, card.height());
    painter->setPen(c.onSurfaceVariant);
    painter->drawText(numberRect, Qt::AlignVCenter | Qt::AlignRight, number);

    const QVariant site = index.data(PasswordListModel::SiteRole);
    // A null site, which the model returns when the record has no site key, is replaced by the
    // fallback text, read fresh on every paint.
    const QString title = site.isNull() ? _noSiteText() : site.toString();
    QFont titleFont = option.font;
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.1);
    painter->setFont(titleFont);
    painter->setPen(c.onSurface);
    const int titleLeft = iconX + kIconSize + 16;
    // The title runs from 16 px past the icon to 16 px before the number, so a longer number such
    // as "#10000" leaves less room and the site is elided sooner.
    const QRect titleRect(titleLeft, card.top(), numberRect.left() - 16 - titleLeft, card.height());
    const QString elided = QFontMetrics(titleFont).elidedText(title, Qt::ElideRight, titleRect.width());
    painter->drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, elided);

    painter->restore();
}
