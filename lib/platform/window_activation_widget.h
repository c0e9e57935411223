#pragma once

class QWidget;

// Lets core services restore and raise `window` (the app's root window). The handler
// does nothing once the window is gone.
void installWindowActivation(QWidget *window);
