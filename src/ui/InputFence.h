#pragma once
// Input that the participant gave while the window was busy changing the
// page (a save, a wait for the protocols folder) was meant for the page that
// was there: it is dropped, never delivered to the new one.

// Delivers the events already waiting, except the keyboard's and the
// mouse's, which are thrown away.
void DropWaitingInput();
