// Every system: the station's backdrop, what stands under the program's forms
// and hides everything else on the screen: on Linux a window drawn by the X11
// lock-down (TX11Lock) and by the program itself in the kiosk session
// (TKioskSession), both alike in name and colour; on Windows the private
// desktop of the lock-down (TWinDesktopLock), by the same name.
#pragma once

// The backdrop's name, which other programs can see: the window's name (and
// class, where the system has one), the private desktop's name.
inline constexpr char kBackdropName[] = "KEM";
// A plain dark slate, like an empty desktop, as 0xRRGGBB.
inline constexpr unsigned kBackdropRgb = 0x2E3F55;
