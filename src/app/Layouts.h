#pragma once
// SelectLayout: makes the keyboard layout of a language number active (419
// Russian, 409 US English) by stepping through the installed layouts; beeps
// when the layout is not installed, leaving the keyboard where it started.

#include <string_view>

#include "platform/Platform.h"

void SelectLayout(TPlatform& platform, int id);

// Characters 5 to 8 of a layout name read as a decimal number; 0 when they
// are not one ("00000419" gives 419).
int LayoutNumber(std::string_view name);
