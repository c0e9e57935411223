/*
 * Maps each icon name to an SVG in the Qt resource system and renders it in a single colour.
 * render() draws the SVG into a transparent image of the requested pixel size, then fills the
 * image with the colour using SourceIn, so only the shape's alpha is kept. TintedSvgEngine renders
 * at paint time, at the size and device pixel ratio asked for, and reads the theme colour then
 * when no valid colour was given. pixmap() renders once at a given ratio.
 */
#include "ui/icons.h"

#include "ui/theme.h"

#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>

static void ensureIconResources()
{
    // The icons live in a static library: referencing the resource initialiser keeps
    // the linker from dropping it.
    static const bool loaded = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    Q_UNUSED(loaded);
}

namespace Icons {

namespace {

const char *fileName(Name name)
{
    switch (name) {
    case Key:
        return "key";
    case Lock:
        return "lock";
    case LockOpen:
        return "lock_open";
    case Fingerprint:
        return "fingerprint";
    case Settings:
        return "settings";
    case Sync:
        return "sync";
    case Add:
        return "add";
    case Search:
        return "search";
    case Copy:
        return "copy";
    case Eye:
        return "eye";
    case EyeOff:
        return "eye_off";
    case Delete:
        return "delete";
    case Edit:
        return "edit";
    case Keyboard:
        return "keyboard";
    case Folder:
        return "folder";
    case Timer:
        return "timer";
    case Upload:
        return "upload";
    case Download:
        return "download";
    case Logout:
        return "logout";
    case ArrowBack:
        return "arrow_back";
    case Close:
        return "close";
    case Refresh:
        return "refresh";
    case Category:
        return "category";
    }
    // Reached only by a value outside the enum; every listed name returns inside the switch.
    return "key";
}

QImage render(Name name, const QSize &pixelSize, const QColor &color)
{
    QImage image(pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Goes through path(), so the resources are registered before loading.
    QSvgRenderer renderer(path(name));
    QPainter painter(&image);
    // Stretched to fill the whole image, whatever the SVG's own proportions.
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixelSize)));
    // The SVGs are single-colour shapes: keep their alpha, replace their colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

class TintedSvgEngine : public QIconEngine
{
public:
    TintedSvgEngine(Name name, QColor color)
        : _name(name)
        , _color(std::move(color))
    {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // A painter without a device falls back to ratio 1.
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap pm = scaledPixmap(rect.size(), mode, state, dpr);
        painter->drawPixmap(rect, pm);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        // An invalid colour is resolved on every render, so a change of theme shows without
        // recreating the icon.
        QColor color = _color.isValid() ? _color : Theme::colors().onSurfaceVariant;
        if (mode == QIcon::Disabled)
            color.setAlphaF(0.38f);
        // A 24×24 request at scale 2 renders 48×48 pixels, then tagged with ratio 2 so it still
        // draws at 24×24 logical.
        const QSize pixels = size * scale;
        QPixmap pm = QPixmap::fromImage(render(_name, pixels, color));
        pm.setDevicePixelRatio(scale);
        return pm;
    }

    // The copy keeps an invalid colour too, so it also follows the theme.
    QIconEngine *clone() const override { return new TintedSvgEngine(_name, _color); }

private:
    Name _name;
    QColor _color;
};

} // namespace

QString path(Name name)
{
    ensureIconResources();
    return QStringLiteral(":/icons/%1.svg").arg(QLatin1String(fileName(name)));
}

QIcon icon(Name name, const QColor &color)
{
    ensureIconResources();
    return QIcon(new TintedSvgEngine(name, color));
}

QPixmap pixmap(Name name, int logicalSize, const QColor &color, qreal devicePixelRatio)
{
    // 64 at ratio 1.5 gives a 96×96 image.
    const QSize pixels = QSize(logicalSize, logicalSize) * devicePixelRatio;
    QPixmap pm = QPixmap::fromImage(render(name, pixels, color));
    pm.setDevicePixelRatio(devicePixelRatio);
    return pm;
}

} // namespace Icons
