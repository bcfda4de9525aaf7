// Linux kiosk session: what the program can tell about the kiosk login
// session it runs in: the station's session "Зоркан — тестирование" starts the kiosk compositor with
// the program as its only client, and the compositor is the program's parent
// process. The facts come from that process's entries under /proc; the rules
// below say what they prove. No Qt.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

// The kiosk compositor's executable file name.
inline constexpr char kKioskCompositor[] = "cage";
// The program that the session's launcher gives the compositor in place of
// the X server (WLR_XWAYLAND), so that no X client can ever be served.
inline constexpr char kNoXServer[] = "false";

struct TCompositorFacts {
  std::string exe;                // the executable's path
  std::vector<std::string> args;  // the command line, the program's name first
  std::vector<std::string> env;   // the environment it was started with, "NAME=value"
};

// The facts of process pid; false when they cannot be read (another user's
// process, or gone).
bool ReadCompositorFacts(pid_t pid, TCompositorFacts& facts);

// Splits NUL-separated strings (a /proc cmdline or environ file).
std::vector<std::string> SplitNulList(std::string_view bytes);

// The value of name in env, empty when it is not there.
std::string EnvValue(const std::vector<std::string>& env, std::string_view name);

// The process is the kiosk compositor.
bool IsKioskCompositor(const TCompositorFacts& facts);

// Keys: the compositor forbids switching to a virtual terminal (no "-s"
// anywhere the compositor takes it for its own option, after the program's
// name too, as its command line is read by the C library's getopt) and
// its keymap has the X server's keys switched off (XKB_DEFAULT_OPTIONS
// holds "srvrkeys:none"); it has no shortcuts of its own.
bool KioskKeysLocked(const TCompositorFacts& facts);

// The compositor can serve no X client: its X server is replaced by a
// program that does nothing.
bool KioskWithoutXServer(const TCompositorFacts& facts);
