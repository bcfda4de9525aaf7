// A library that a test plants in the working folder, to see whether a
// program would load it from there.

extern "C" __declspec(dllexport) int PlantedMark() { return 42; }
