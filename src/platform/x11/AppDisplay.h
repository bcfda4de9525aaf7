// X11: the application's own connection to its X server.
#pragma once

struct _XDisplay;

// The X display of the application object (Qt's xcb platform), null without
// an application or when it runs on no X server (offscreen, Wayland).
_XDisplay* AppDisplay();
