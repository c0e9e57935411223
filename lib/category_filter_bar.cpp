/*
 * Shows one checkable chip per category in a strip that scrolls sideways. setCategories tears down
 * the old chips and builds new ones through addChip, with a stretch at each end so that the chips
 * stay centred while they fit. An exclusive button group keeps one chip checked. A click emits
 * categoryChosen only when the chip's id differs from _selected. Wheel events over the viewport or
 * a chip are routed to wheelEvent, which moves the horizontal scroll bar.
 */
#include "category_filter_bar.h"

#include "ui/theme.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

QString chipStyle()
{
    // The colours are read once, when the style sheet is built in the constructor.
    const ColorScheme &c = Theme::colors();
    return QStringLiteral(
               "QPushButton[chip=\"true\"] { min-height: 32px; max-height: 32px; padding: 0 14px;"
               " border-radius: 8px; border: 1px solid %1; background: %2; color: %3;"
               " font-weight: 500; }"
               "QPushButton[chip=\"true\"]:checked { background: %4; color: %5; border-color: %4; }"
               "QPushButton[chip=\"true\"]:hover { border-color: %6; }"
               "QPushButton[chip=\"true\"]:focus { border: 2px solid %6; }")
        .arg(c.outline.name(), c.surface.name(), c.onSurfaceVariant.name(), c.secondaryContainer.name(),
             c.onSecondaryContainer.name(), c.primary.name());
}

} // namespace

CategoryFilterBar::CategoryFilterBar(QWidget *parent)
    : QScrollArea(parent)
    , _strip(new QWidget)
    , _layout(new QHBoxLayout(_strip))
    , _group(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("categoryFilterBar"));
    setFixedHeight(kHeight);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    _layout->setContentsMargins(12, 4, 12, 4);
    _layout->setSpacing(8);
    _group->setExclusive(true);
    _strip->setStyleSheet(chipStyle());
    setWidget(_strip);
    // The wheel over a chip must scroll the strip, not stop at the chip.
    viewport()->installEventFilter(this);
}

void CategoryFilterBar::setCategories(const QString &allText, const QList<QVariantMap> &categories,
                                      std::optional<qint64> selectedId)
{
    // Chips leave the group before deleteLater, so the group holds no buttons that are about to be
    // deleted.
    for (QPushButton *chip : std::as_const(_chips)) {
        _group->removeButton(chip);
        chip->deleteLater();
    }
    _chips.clear();
    _ids.clear();
    // Deletes every layout item, stretches included; the chip widgets themselves go through
    // deleteLater.
    while (QLayoutItem *item = _layout->takeAt(0))
        delete item;
    _selected = selectedId;

    _layout->addStretch(1);
    // The "all" chip starts checked only when no category id is selected.
    addChip(allText, std::nullopt, !selectedId.has_value());
    for (const QVariantMap &category : categories) {
        const qint64 id = category.value(QStringLiteral("id")).toLongLong();
        // If selectedId matches no category, no chip starts checked.
        addChip(category.value(QStringLiteral("name")).toString(), id, selectedId == id);
    }
    _layout->addStretch(1);
}

QPushButton *CategoryFilterBar::addChip(const QString &text, std::optional<qint64> id, bool selected)
{
    auto *chip = new QPushButton(text, _strip);
    // This dynamic property is what the chip selectors in chipStyle match on.
    chip->setProperty("chip", true);
    chip->setCheckable(true);
    chip->setChecked(selected);
    chip->setAutoDefault(false);
    chip->setCursor(Qt::PointingHandCursor);
    _group->addButton(chip);
    _layout->addWidget(chip);
    _chips.append(chip);
    _ids.append(id);
    connect(chip, &QPushButton::clicked, this, [this, id] {
        // Clicking the checked chip again stays checked in the exclusive group and sends no
        // signal.
        if (id == _selected)
            return;
        _selected = id;
        Q_EMIT categoryChosen(id);
    });
    return chip;
}

void CategoryFilterBar::wheelEvent(QWheelEvent *event)
{
    // The vertical wheel distance moves the strip sideways.
    const QPoint pixels = event->pixelDelta();
    // Pixel deltas are used when given; otherwise one notch of 120 angle units scrolls 100 pixels,
    // so angleDelta().y() = -120 gives -100.
    const int distance = !pixels.isNull() ? pixels.y() : event->angleDelta().y() * 100 / 120;
    const int sideways = !pixels.isNull() ? pixels.x() : event->angleDelta().x() * 100 / 120;
    QScrollBar *bar = horizontalScrollBar();
    // Both axes add up: a notch downwards gives value + 100, which moves the strip to the right.
    bar->setValue(bar->value() - distance - sideways);
    event->accept();
}

bool CategoryFilterBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == viewport() && event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent *>(event));
        // Consumed here, so the scroll area does not also apply its own wheel handling to the
        // viewport.
        return true;
    }
    return QScrollArea::eventFilter(watched, event);
}
