#pragma once
// The program's run once the station is locked and the application object
// exists, the same on every platform: the message box, the forms and the
// step loop. Returns the process's exit code.

class TKemApplication;
class TPlatform;

int RunProgram(TKemApplication& app, TPlatform& platform);
