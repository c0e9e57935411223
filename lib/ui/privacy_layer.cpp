/*
 * Snapshots a window, blurs it, darkens it, and shows the result in a child widget that covers the
 * window. gaussianBlur works on a float copy of the pixels. Horizontal box passes run along rows,
 * then a transpose turns columns into rows for the vertical passes, and a second transpose
 * restores the layout. When shown, PrivacyLayer creates one overlay for the main window and one
 * for each visible child dialog, and it deletes them when hidden. Its QPointer entries turn null
 * when an overlay dies together with its dialog.
 */
#include "ui/privacy_layer.h"

#include <QDialog>
#include <QEvent>
#include <QPainter>

#include <cmath>
#include <vector>

namespace {

// Box sizes whose three passes match a Gaussian of sigma (Kovesi's method).
std::vector<int> boxesForGauss(qreal sigma, int n)
{
    const qreal ideal = std::sqrt((12 * sigma * sigma / n) + 1);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    // For sigma 15 and n 3, ideal is sqrt(901) ≈ 30.02, lower becomes 29 (odd) and upper 31.
    // mIdeal is (2700 − 2523 − 348 − 9) / −120 = 1.5, which rounds to 2, so the boxes are 29, 29
    // and 31.
    const qreal mIdeal = (12 * sigma * sigma - n * lower * lower - 4 * n * lower - 3 * n) / (-4 * lower - 4);
    const int m = static_cast<int>(std::round(mIdeal));
    std::vector<int> sizes;
    for (int i = 0; i < n; ++i)
        sizes.push_back(i < m ? lower : upper);
    return sizes;
}

// One horizontal box pass over rows of 4-channel pixels (running sums, O(width)).
void boxBlurRows(const std::vector<float> &src, std::vector<float> &dst, int w, int h, int r)
{
    const float scale = 1.0f / static_cast<float>(2 * r + 1);
    for (int y = 0; y < h; ++y) {
        const float *row = &src[static_cast<size_t>(y) * w * 4];
        float *out = &dst[static_cast<size_t>(y) * w * 4];
        for (int c = 0; c < 4; ++c) {
            // Indices outside the row are clamped, so the border pixel repeats past each edge.
            auto at = [&](int x) { return row[std::clamp(x, 0, w - 1) * 4 + c]; };
            float sum = 0;
            for (int x = -r; x <= r; ++x)
                sum += at(x);
            for (int x = 0; x < w; ++x) {
                out[x * 4 + c] = sum * scale;
                // Slide the window one pixel: add the pixel entering on the right and drop the one
                // leaving on the left.
                sum += at(x + r + 1) - at(x - r);
            }
        }
    }
}

void transpose(const std::vector<float> &src, std::vector<float> &dst, int w, int h)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c)
                dst[(static_cast<size_t>(x) * h + y) * 4 + c] = src[(static_cast<size_t>(y) * w + x) * 4 + c];
}

} // namespace

QImage gaussianBlur(const QImage &source, qreal sigma)
{
    if (source.isNull() || sigma <= 0)
        return source;
    // Premultiplied channels are blurred as they are, so transparent pixels add no colour to their
    // neighbours.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    std::vector<float> a(static_cast<size_t>(w) * h * 4);
    std::vector<float> b(a.size());
    for (int y = 0; y < h; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            float *p = &a[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<float>(qRed(line[x]));
            p[1] = static_cast<float>(qGreen(line[x]));
            p[2] = static_cast<float>(qBlue(line[x]));
            p[3] = static_cast<float>(qAlpha(line[x]));
        }
    }
    const std::vector<int> boxes = boxesForGauss(sigma, 3);
    for (int box : boxes) {
        boxBlurRows(a, b, w, h, (box - 1) / 2);
        a.swap(b);
    }
    // After this transpose the buffer is h wide and w tall, so the next passes blur the original
    // columns.
    transpose(a, b, w, h);
    a.swap(b);
    for (int box : boxes) {
        boxBlurRows(a, b, h, w, (box - 1) / 2);
        a.swap(b);
    }
    // The final transpose writes into b, which is why the result is read from b below.
    transpose(a, b, h, w);

    QImage result(w, h, QImage::Format_ARGB32_Premultiplied);
    result.setDevicePixelRatio(source.devicePixelRatio());
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const float *p = &b[(static_cast<size_t>(y) * w + x) * 4];
            // Rounds each channel and clamps it to 0..255.
            auto channel = [](float v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 255); };
            line[x] = qRgba(channel(p[0]), channel(p[1]), channel(p[2]), channel(p[3]));
        }
    }
    return result;
}

PrivacyOverlay::PrivacyOverlay(QWidget *window)
    : QWidget(window)
{
    setObjectName(QStringLiteral("privacyOverlay"));
    // SnackBar::show raises widgets that have this property back above a new message.
    setProperty("alwaysOnTop", true);
    // paintEvent fills its whole rect, so the background need not be cleared first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The snapshot is taken before show(), so it shows the window without this overlay.
    capture();
    setGeometry(window->rect());
    // Follows the window's resizes. The picture is not retaken, and the grey fill in paintEvent
    // covers any area the picture does not reach.
    window->installEventFilter(this);
    show();
    raise();
}

void PrivacyOverlay::capture()
{
    QWidget *window = parentWidget();
    const qreal dpr = window->devicePixelRatioF();
    QImage snapshot = window->grab().toImage();
    snapshot.setDevicePixelRatio(dpr);
    // Sigma is in device pixels, so scaling it by the ratio keeps the blur the same size on
    // screen; at ratio 2, sigma is 30.
    QImage blurred = gaussianBlur(snapshot, kSigma * dpr);
    QPainter painter(&blurred);
    // The painter works in logical units on an image with a pixel ratio, hence the
    // device-independent size. kTint 0.10 gives an alpha of qRound(25.5) = 26.
    painter.fillRect(QRectF(QPointF(0, 0), blurred.deviceIndependentSize()),
                     QColor(0, 0, 0, qRound(255 * kTint)));
    painter.end();
    _picture = blurred;
}

void PrivacyOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x20, 0x20, 0x20));
    painter.drawImage(QPointF(0, 0), _picture);
}

bool PrivacyOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

PrivacyLayer::PrivacyLayer(QWidget *mainWindow)
    : _mainWindow(mainWindow)
{}

PrivacyLayer::~PrivacyLayer()
{
    // Deleting the layer removes any overlays still on show.
    setShown(false);
}

void PrivacyLayer::setShown(bool shown)
{
    if (shown == _shown || !_mainWindow)
        return;
    _shown = shown;
    if (!shown) {
        // Overlays already destroyed with their dialog are null here, and deleting null does
        // nothing.
        for (const auto &overlay : _overlays)
            delete overlay.data();
        _overlays.clear();
        return;
    }
    _overlays.append(new PrivacyOverlay(_mainWindow));
    // Only child dialogs that are visible at this moment get an overlay.
    for (QDialog *dialog : _mainWindow->findChildren<QDialog *>()) {
        if (dialog->isVisible())
            _overlays.append(new PrivacyOverlay(dialog));
    }
}

QList<PrivacyOverlay *> PrivacyLayer::overlays() const
{
    QList<PrivacyOverlay *> list;
    for (const auto &overlay : _overlays) {
        // Skips entries whose overlay has been destroyed.
        if (overlay)
            list.append(overlay);
    }
    return list;
}
