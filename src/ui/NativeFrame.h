#pragma once
// What the windowing framework cannot be asked for in its own terms: on
// Windows it gives a window with a maximise box a system menu (and with it
// a close box), which the test window must not have. Elsewhere the window
// flags say all there is to say, and nothing is done here.

class QWidget;

// Takes the system menu (and the caption buttons that hang on it) off the
// shown window; its maximise style stays, so that a double click on the
// caption still fills the screen.
void DropSystemMenu(QWidget* window);
