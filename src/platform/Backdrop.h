#pragma once
// The station's backdrop: the window under the program's forms that hides
// everything else on the screen, drawn by the X11 lock-down (TX11Lock) and
// by the program itself in the kiosk session (TKioskSession). Both look
// alike: its name and its colour.

// The backdrop's window name (and class, where the system has one).
inline constexpr char kBackdropName[] = "KEM";
// A plain dark slate, like an empty desktop, as 0xRRGGBB.
inline constexpr unsigned kBackdropRgb = 0x2E3F55;
