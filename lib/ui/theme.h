#pragma once

// The app's look: a Material-3-like colour scheme generated from a blue-grey seed,
// applied as a QPalette plus a small style sheet over the Fusion style.
//
// Usage:
//   Theme::apply(app);                                   // once, in main()
//   const ColorScheme &c = Theme::colors();              // roles for custom painting
//   Theme::setButtonVariant(button, ButtonVariant::Filled);
//   Theme::setTextRole(label, TextRole::Headline);
//
// Buttons are styled by their "variant" property (filled, tonal, outlined, text,
// danger); labels by their "textRole" property (headline, title, body, caption,
// muted). Set them through the helpers so the style sheet is re-polished.

#include <QColor>

class QAbstractButton;
class QApplication;
class QWidget;

struct ColorScheme
{
    QColor seed;
    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor secondaryContainer;
    QColor onSecondaryContainer;
    QColor surface;
    QColor surfaceContainer;     // cards, sheets, dialogs
    QColor surfaceContainerHigh; // app bar, hovered rows
    QColor onSurface;
    QColor onSurfaceVariant; // secondary text
    QColor outline;
    QColor outlineVariant; // dividers, tracks
    QColor error;
    QColor onError;
    QColor success;        // green messages
    QColor warning;        // orange messages
    QColor inverseSurface; // default snack bar
    QColor inverseOnSurface;
    QColor scrim; // behind sheets

    // Generates every role from one seed by keeping its hue and choosing tones the
    // way Material 3's light scheme does (primary tone 40, containers tone 90, ...).
    static ColorScheme fromSeed(const QColor &seed);
};

enum class ButtonVariant
{
    Filled,
    Tonal,
    Outlined,
    Text,
    Danger
};
enum class TextRole
{
    Headline,
    Title,
    Body,
    Caption,
    Muted
};

namespace Theme {
// Blue grey 500.
inline const QColor kSeed = QColor(0x60, 0x7D, 0x8B);

void apply(QApplication &app);
const ColorScheme &colors();
QString styleSheet(const ColorScheme &scheme);

void setButtonVariant(QAbstractButton *button, ButtonVariant variant);
void setTextRole(QWidget *label, TextRole role);
} // namespace Theme
