/*
 * Derives the app's colour roles from one seed colour and pushes them into Qt in two layers: a
 * QPalette for the Fusion style and a style sheet whose @-placeholders are filled from the same
 * scheme. The scheme is built once, lazily, from Theme::kSeed and shared through colors().
 * fromSeed keeps the seed's hue and, for each role, bisects on HSL lightness until the colour
 * reaches a target perceptual lightness. Widgets opt into button and label styles through dynamic
 * properties, which the two setters write and then re-polish so the sheet's property selectors
 * take effect.
 */
#include "ui/theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include <cmath>

namespace {

// Turns a gamma-encoded sRGB channel in 0..1 into linear light; below 0.04045 a straight linear
// segment replaces the power curve.
double linearise(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// CIELAB lightness L* (0..100): what Material's "tone" measures.
double lightnessStar(const QColor &color)
{
    // Relative luminance Y from the linear channels with the sRGB weights, so green dominates:
    // pure green alone gives 0.7152, pure blue only 0.0722.
    const double y = 0.2126 * linearise(color.redF()) + 0.7152 * linearise(color.greenF()) +
                     0.0722 * linearise(color.blueF());
    // CIE L* mapping, with a cube root above the 216/24389 threshold and a linear segment below
    // it. White (Y = 1) gives f = 1 and L* = 100; black gives f = 16/116 and L* = 0.
    const double f = y > 216.0 / 24389.0 ? std::cbrt(y) : (24389.0 / 27.0 * y + 16.0) / 116.0;
    return 116.0 * f - 16.0;
}

// The colour of the given hue and HSL saturation whose L* equals tone.
QColor tone(double hue, double saturation, double target)
{
    // Bisection on HSL lightness works because, at fixed hue and saturation, raising lightness
    // never lowers any RGB channel, so L* rises with it. Thirty halvings narrow the 0..1 interval
    // to about 1e-9, far below one 8-bit step.
    double low = 0.0;
    double high = 1.0;
    for (int i = 0; i < 30; ++i) {
        const double mid = (low + high) / 2.0;
        if (lightnessStar(QColor::fromHslF(hue, saturation, mid)) < target)
            low = mid;
        else
            high = mid;
    }
    // Returns the midpoint of the final interval. A target above 100 converges to white and one
    // below 0 converges to black.
    return QColor::fromHslF(hue, saturation, (low + high) / 2.0);
}

QString hex(const QColor &color)
{
    return color.name(QColor::HexRgb);
}

QString rgba(const QColor &color, double alpha)
{
    // The alpha fraction is scaled to 0..255 and truncated, so 0.08 gives 20 and 0.38 gives 96.
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(static_cast<int>(alpha * 255));
}

ColorScheme &currentScheme()
{
    // Function-local static, built from Theme::kSeed on the first call and shared by every later
    // caller; C++ runs the initialisation once, even across threads.
    static ColorScheme scheme = ColorScheme::fromSeed(Theme::kSeed);
    return scheme;
}

} // namespace

ColorScheme ColorScheme::fromSeed(const QColor &seed)
{
    // hslHueF() is -1 for achromatic colours such as pure greys. The clamp then falls back to hue
    // 0, and the fixed saturations below give every role a red cast.
    const double hue = std::max(0.0, static_cast<double>(seed.hslHueF()));
    // Material 3's tonal spot scheme: a clearly coloured primary palette, a muted
    // secondary and an almost grey neutral palette, all of the seed's hue.
    const double primaryS = 0.45;
    const double secondaryS = 0.18;
    const double neutralS = 0.08;

    ColorScheme s;
    s.seed = seed;
    s.primary = tone(hue, primaryS, 40);
    s.onPrimary = Qt::white;
    s.primaryContainer = tone(hue, primaryS, 90);
    s.onPrimaryContainer = tone(hue, primaryS, 10);
    s.secondaryContainer = tone(hue, secondaryS, 90);
    s.onSecondaryContainer = tone(hue, secondaryS, 10);
    s.surface = tone(hue, neutralS, 98);
    s.surfaceContainer = tone(hue, neutralS, 94);
    s.surfaceContainerHigh = tone(hue, neutralS, 92);
    s.onSurface = tone(hue, neutralS, 10);
    // The variant roles use 1.5 times the neutral saturation (0.12), a slightly stronger tint than
    // the surfaces.
    s.onSurfaceVariant = tone(hue, neutralS * 1.5, 30);
    s.outline = tone(hue, neutralS * 1.5, 50);
    s.outlineVariant = tone(hue, neutralS * 1.5, 80);
    // Error, success and warning are fixed colours that ignore the seed. onPrimary and onError are
    // plain white rather than computed tones.
    s.error = QColor(0xBA, 0x1A, 0x1A);
    s.onError = Qt::white;
    s.success = QColor(0x2E, 0x7D, 0x32);
    s.warning = QColor(0xE6, 0x51, 0x00);
    s.inverseSurface = tone(hue, neutralS, 20);
    s.inverseOnSurface = tone(hue, neutralS, 95);
    // Black at alpha 82 of 255, roughly 32 percent opacity.
    s.scrim = QColor(0, 0, 0, 82);
    return s;
}

namespace Theme {

const ColorScheme &colors()
{
    return currentScheme();
}

QString styleSheet(const ColorScheme &c)
{
    // Kept small on purpose: the palette does most of the work through Fusion; the
    // sheet only adds Material's rounded shapes, button variants and text roles.
    QString sheet = QStringLiteral(R"(
QPushButton {
    min-height: 40px; padding: 0 24px; border-radius: 20px;
    font-weight: 600; border: none;
    background: @secondaryContainer; color: @onSecondaryContainer;
}
QPushButton:disabled { background: @disabledBg; color: @disabledFg; }
QPushButton[variant="filled"] { background: @primary; color: @onPrimary; }
QPushButton[variant="filled"]:hover { background: @primaryHover; }
QPushButton[variant="filled"]:pressed { background: @primaryPressed; }
QPushButton[variant="filled"]:disabled { background: @disabledBg; color: @disabledFg; }
QPushButton[variant="tonal"]:hover { background: @tonalHover; }
QPushButton[variant="outlined"] { background: transparent; color: @primary; border: 1px solid @outline; }
QPushButton[variant="outlined"]:hover { background: @hoverOverlay; }
QPushButton[variant="outlined"]:disabled { color: @disabledFg; border-color: @disabledBg; }
QPushButton[variant="text"] { background: transparent; color: @primary; padding: 0 12px; }
QPushButton[variant="text"]:hover { background: @hoverOverlay; }
QPushButton[variant="text"]:disabled { color: @disabledFg; }
QPushButton[variant="danger"] { background: @error; color: @onError; }
QPushButton:focus { outline: none; border: 2px solid @primary; }
QPushButton[variant="filled"]:focus, QPushButton[variant="danger"]:focus { border: 3px solid @primaryContainer; }

QToolButton { border: none; border-radius: 20px; padding: 8px; background: transparent; }
QToolButton:hover { background: @hoverOverlay; }
QToolButton:pressed { background: @pressedOverlay; }
QToolButton:focus { border: 2px solid @primary; }

QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QSpinBox {
    min-height: 40px; padding: 4px 12px; border: 1px solid @outline; border-radius: 8px;
    background: @surface; color: @onSurface; selection-background-color: @primary;
    selection-color: @onPrimary; lineedit-password-character: 8226;
}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus, QSpinBox:focus {
    border: 2px solid @primary; padding: 3px 11px;
}
QLineEdit:disabled { color: @disabledFg; border-color: @disabledBg; }

QLabel[textRole="headline"] { font-size: @headlinePx; font-weight: 700; color: @onSurface; }
QLabel[textRole="title"] { font-size: @titlePx; font-weight: 600; color: @onSurface; }
QLabel[textRole="body"] { color: @onSurface; }
QLabel[textRole="caption"] { font-size: @captionPx; color: @onSurfaceVariant; }
QLabel[textRole="muted"] { color: @onSurfaceVariant; }

QDialog, QMessageBox { background: @surfaceContainer; }
QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget { background: transparent; }
QToolTip { background: @inverseSurface; color: @inverseOnSurface; border: none; padding: 4px 8px; }
QCheckBox::indicator, QRadioButton::indicator { width: 18px; height: 18px; }
)");
    const QFont font = QApplication::font();
    // pointSizeF() is -1 when the application font was set in pixels, so 10 pt is used as the base
    // in that case. With a base of 10, headline becomes 20.0pt, title 14.0pt and caption 9.0pt.
    const double base = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    // Hover and pressed shades come from QColor::lighter and darker with factor 112 (12 percent).
    // Overlays are the primary or onSurface colour at a fixed alpha.
    const QList<std::pair<QString, QString>> replacements = {
        {QStringLiteral("@primaryHover"), hex(c.primary.lighter(112))},
        {QStringLiteral("@primaryPressed"), hex(c.primary.darker(112))},
        {QStringLiteral("@tonalHover"), hex(c.secondaryContainer.darker(104))},
        {QStringLiteral("@hoverOverlay"), rgba(c.primary, 0.08)},
        {QStringLiteral("@pressedOverlay"), rgba(c.primary, 0.14)},
        {QStringLiteral("@disabledBg"), rgba(c.onSurface, 0.12)},
        {QStringLiteral("@disabledFg"), rgba(c.onSurface, 0.38)},
        {QStringLiteral("@primaryContainer"), hex(c.primaryContainer)},
        {QStringLiteral("@primary"), hex(c.primary)},
        {QStringLiteral("@onPrimary"), hex(c.onPrimary)},
        {QStringLiteral("@secondaryContainer"), hex(c.secondaryContainer)},
        {QStringLiteral("@onSecondaryContainer"), hex(c.onSecondaryContainer)},
        {QStringLiteral("@surfaceContainer"), hex(c.surfaceContainer)},
        {QStringLiteral("@surface"), hex(c.surface)},
        {QStringLiteral("@onSurfaceVariant"), hex(c.onSurfaceVariant)},
        {QStringLiteral("@onSurface"), hex(c.onSurface)},
        {QStringLiteral("@outline"), hex(c.outline)},
        {QStringLiteral("@error"), hex(c.error)},
        {QStringLiteral("@onError"), hex(c.onError)},
        {QStringLiteral("@inverseSurface"), hex(c.inverseSurface)},
        {QStringLiteral("@inverseOnSurface"), hex(c.inverseOnSurface)},
        {QStringLiteral("@headlinePx"), QStringLiteral("%1pt").arg(base * 2.0, 0, 'f', 1)},
        {QStringLiteral("@titlePx"), QStringLiteral("%1pt").arg(base * 1.4, 0, 'f', 1)},
        {QStringLiteral("@captionPx"), QStringLiteral("%1pt").arg(base * 0.9, 0, 'f', 1)},
    };
    // Plain substring replacement in list order, so a name that is a prefix of another must come
    // after it: "@primaryContainer", "@primaryHover" and "@primaryPressed" precede "@primary",
    // "@surfaceContainer" precedes "@surface", and "@onSurfaceVariant" precedes "@onSurface". If
    // the order were reversed, "@primaryContainer" would become a hex colour followed by
    // "Container".
    for (const auto &[name, value] : replacements)
        sheet.replace(name, value);
    return sheet;
}

void apply(QApplication &app)
{
    const ColorScheme &c = colors();
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    QPalette p;
    p.setColor(QPalette::Window, c.surface);
    p.setColor(QPalette::WindowText, c.onSurface);
    p.setColor(QPalette::Base, c.surface);
    p.setColor(QPalette::AlternateBase, c.surfaceContainer);
    p.setColor(QPalette::Text, c.onSurface);
    p.setColor(QPalette::PlaceholderText, c.onSurfaceVariant);
    p.setColor(QPalette::Button, c.secondaryContainer);
    p.setColor(QPalette::ButtonText, c.onSecondaryContainer);
    p.setColor(QPalette::Highlight, c.primary);
    p.setColor(QPalette::HighlightedText, c.onPrimary);
    p.setColor(QPalette::Link, c.primary);
    p.setColor(QPalette::ToolTipBase, c.inverseSurface);
    p.setColor(QPalette::ToolTipText, c.inverseOnSurface);
    p.setColor(QPalette::Mid, c.outlineVariant);
    p.setColor(QPalette::Midlight, c.surfaceContainerHigh);
    p.setColor(QPalette::Dark, c.outline);
    // Disabled text in all three text roles is onSurface at 38 percent opacity, the same fraction
    // the sheet uses for @disabledFg.
    QColor disabled = c.onSurface;
    disabled.setAlphaF(0.38f);
    p.setColor(QPalette::Disabled, QPalette::Text, disabled);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    app.setPalette(p);

    // Colour emoji come from the Noto Color Emoji font the set-up installs; Qt falls
    // back to it per character, so the text font itself stays the system's.
    app.setStyleSheet(styleSheet(c));
}

void setButtonVariant(QAbstractButton *button, ButtonVariant variant)
{
    // Indexed by the enum's numeric value, so the strings must stay in ButtonVariant's declaration
    // order, from Filled to Danger.
    static const char *const names[] = {"filled", "tonal", "outlined", "text", "danger"};
    button->setProperty("variant", QString::fromLatin1(names[static_cast<int>(variant)]));
    // Qt does not re-evaluate style-sheet property selectors when a dynamic property changes.
    // Unpolishing and then polishing forces the new variant's rules to apply.
    button->style()->unpolish(button);
    button->style()->polish(button);
}

void setTextRole(QWidget *label, TextRole role)
{
    // Same ordering rule as the button names, here against TextRole. The sheet only has
    // QLabel[textRole] selectors, so a widget that is not a label gets no styling from the role.
    static const char *const names[] = {"headline", "title", "body", "caption", "muted"};
    label->setProperty("textRole", QString::fromLatin1(names[static_cast<int>(role)]));
    label->style()->unpolish(label);
    label->style()->polish(label);
}

} // namespace Theme
