// Every system: the start of a station. Each system's folder defines it
// (linux/RunStation.cpp, windows/RunStation.cpp): the system's lock-down
// taken around the program (RunProgram), on every way out.
#pragma once

// Runs one testing session at this station; returns the process's exit code.
int RunStation(int argc, char** argv);
