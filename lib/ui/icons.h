#pragma once

// Bundled SVG icons (Material Design icons, Apache-2.0; see ui/icons/NOTICE.md),
// tinted at paint time so they follow the theme and stay sharp at any scale.
//
// Usage:
//   button->setIcon(Icons::icon(Icons::Fingerprint));                  // onSurfaceVariant
//   button->setIcon(Icons::icon(Icons::Add, Theme::colors().onPrimary));
//   QPixmap p = Icons::pixmap(Icons::Lock, 64, color, devicePixelRatioF());

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace Icons {

enum Name
{
    Key,
    Lock,
    LockOpen,
    Fingerprint,
    Settings,
    Sync,
    Add,
    Search,
    Copy,
    Eye,
    EyeOff,
    Delete,
    Edit,
    Keyboard,
    Folder,
    Timer,
    Upload,
    Download,
    Logout,
    ArrowBack,
    Close,
    Refresh,
    Category,
};

// Resource path of the SVG, e.g. ":/icons/key.svg".
QString path(Name name);

// An icon tinted with color (the theme's onSurfaceVariant when invalid); the
// disabled mode is drawn at 38 % opacity.
QIcon icon(Name name, const QColor &color = QColor());

QPixmap pixmap(Name name, int logicalSize, const QColor &color, qreal devicePixelRatio = 1.0);

} // namespace Icons
