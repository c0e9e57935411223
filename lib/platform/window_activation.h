#pragma once

#include <functional>

// The app's own window, as core services may need it (auto-type brings the window back
// after a failure). The core links no widgets, so the user interface installs the handler
// for its root window at start (installWindowActivation in window_activation_widget.h).
namespace WindowActivation {

// Restores the window if it is minimised and shows it as the active window; false when
// there is no window to show.
using Handler = std::function<bool()>;

void setHandler(Handler handler);

// False when no window is installed (the command-line tool, a closed window); that
// is logged, since the caller's own failure is what the user gets to see.
bool showAppWindow();

} // namespace WindowActivation
