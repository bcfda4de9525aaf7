// X11: the bell and the keyboard layouts (XKB groups) of the application's
// X server (AppDisplay). Without one every call does nothing and is false.
#pragma once

#include <string>

// Rings the bell at pitch Hz for duration ms, the server's own pitch and
// duration put back after.
bool RingTone(int pitch, int duration);
// Rings the bell as the server has it set.
bool RingBell();

// The active layout's name ("00000419"); false when the active group has no
// layout in the XKB rules names.
bool ActiveXkbLayoutName(std::string& name);
// Locks the next XKB group, the first after the last.
bool ActivateNextXkbGroup();

// The layout name ("00000419") for an XKB layout ("ru"); "00000000" when the
// layout has no such number.
std::string LayoutNameOf(const std::string& xkbLayout);
