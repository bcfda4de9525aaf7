// Every system: zorkan, one testing session at one station. The system's own
// start (platform/<system>/RunStation.cpp) takes the station's lock-down
// around the program; on Windows this is a GUI program, whose WinMain comes
// from Qt's entry point and calls this main.

#include "platform/RunStation.h"

int main(int argc, char** argv) { return RunStation(argc, argv); }
