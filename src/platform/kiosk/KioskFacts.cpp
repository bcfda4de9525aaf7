// Linux kiosk session: what the program can tell about the session it runs in.

#include "KioskFacts.h"

#include <limits.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace {

bool ReadWhole(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

std::string_view FileName(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// entry is "name=value".
bool IsEntryOf(std::string_view entry, std::string_view name) {
  return entry.size() > name.size() && entry.substr(0, name.size()) == name &&
         entry[name.size()] == '=';
}

bool HasVariable(const std::vector<std::string>& env, std::string_view name) {
  for (const std::string& entry : env)
    if (IsEntryOf(entry, name)) return true;
  return false;
}

// Whether the compositor's options include "-s", which lets the keyboard
// switch to a virtual terminal. The compositor reads its command line with
// the C library's getopt and the letters "dhm:rsv", and getopt takes an
// option anywhere up to a "--", after the program's name too: "cage prog -s"
// allows the switch, "cage -- prog -s" does not. Only with POSIXLY_CORRECT
// in its environment (whatever its value) do the options end at the first
// word that is no option. A lone "-" is such a word; "-m" takes the rest of
// its word, or else the next word whatever it is, as its value.
bool AllowsTerminalSwitch(const TCompositorFacts& facts) {
  const bool optionsFirst = HasVariable(facts.env, "POSIXLY_CORRECT");
  const std::vector<std::string>& args = facts.args;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") return false;
    if (a.size() < 2 || a[0] != '-') {
      if (optionsFirst) return false;
      continue;
    }
    for (std::size_t k = 1; k < a.size(); ++k) {
      if (a[k] == 's') return true;
      if (a[k] == 'm') {
        if (k + 1 == a.size()) ++i;
        break;
      }
    }
  }
  return false;
}

}  // namespace

std::vector<std::string> SplitNulList(std::string_view bytes) {
  std::vector<std::string> items;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\0', start);
    if (end == std::string_view::npos) end = bytes.size();
    items.emplace_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return items;
}

bool ReadCompositorFacts(pid_t pid, TCompositorFacts& facts) {
  const std::string dir = "/proc/" + std::to_string(pid) + "/";
  char exe[PATH_MAX];
  const ssize_t n = readlink((dir + "exe").c_str(), exe, sizeof exe - 1);
  if (n <= 0) return false;
  facts.exe.assign(exe, static_cast<std::size_t>(n));
  std::string bytes;
  if (!ReadWhole(dir + "cmdline", bytes)) return false;
  facts.args = SplitNulList(bytes);
  if (!ReadWhole(dir + "environ", bytes)) return false;
  facts.env = SplitNulList(bytes);
  return true;
}

std::string EnvValue(const std::vector<std::string>& env, std::string_view name) {
  for (const std::string& entry : env)
    if (IsEntryOf(entry, name)) return entry.substr(name.size() + 1);
  return {};
}

bool IsKioskCompositor(const TCompositorFacts& facts) {
  return FileName(facts.exe) == kKioskCompositor;
}

bool KioskKeysLocked(const TCompositorFacts& facts) {
  if (!IsKioskCompositor(facts) || AllowsTerminalSwitch(facts)) return false;
  std::istringstream options(EnvValue(facts.env, "XKB_DEFAULT_OPTIONS"));
  std::string option;
  while (std::getline(options, option, ','))
    if (option == "srvrkeys:none") return true;
  return false;
}

bool KioskWithoutXServer(const TCompositorFacts& facts) {
  return IsKioskCompositor(facts) && FileName(EnvValue(facts.env, "WLR_XWAYLAND")) == kNoXServer;
}
