// What the program takes for proof of the kiosk login session.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/kiosk/KioskFacts.h"
#include "support/TestKit.h"

namespace {

const std::vector<std::string> kSessionEnv{"XKB_DEFAULT_LAYOUT=us,ru",
                                           "XKB_DEFAULT_OPTIONS=grp:alt_shift_toggle,srvrkeys:none",
                                           "WLR_XWAYLAND=/bin/false"};

TCompositorFacts Cage(std::vector<std::string> args, std::vector<std::string> env = kSessionEnv) {
  args.insert(args.begin(), "cage");
  return TCompositorFacts{"/usr/bin/cage", args, env};
}

std::vector<std::string> WithPosixlyCorrect(const std::string& value = "") {
  std::vector<std::string> env = kSessionEnv;
  env.push_back("POSIXLY_CORRECT=" + value);
  return env;
}

}  // namespace

TEST(KioskFacts, SplitsNulSeparatedLists) {
  EXPECT_EQ(SplitNulList(std::string("a=1\0b=\0\0c", 9)),
            (std::vector<std::string>{"a=1", "b=", "", "c"}));
  EXPECT_EQ(SplitNulList(std::string("x\0", 2)), (std::vector<std::string>{"x"}));
  EXPECT_TRUE(SplitNulList("").empty());
}

TEST(KioskFacts, FindsAVariableByItsWholeName) {
  const std::vector<std::string> env{"XKB_DEFAULT_OPTIONS_X=a", "XKB_DEFAULT_OPTIONS=b=c", "E="};
  EXPECT_EQ(EnvValue(env, "XKB_DEFAULT_OPTIONS"), "b=c");
  EXPECT_EQ(EnvValue(env, "E"), "");
  EXPECT_EQ(EnvValue(env, "XKB"), "");
}

TEST(KioskFacts, KeysAreLockedOnlyWithoutTerminalSwitchAndWithServerKeysOff) {
  struct {
    TCompositorFacts facts;
    bool keysLocked;
  } cases[] = {
      {Cage({"-d", "--", "/opt/zorkan/zorkan"}), true},
      {Cage({"/opt/zorkan/zorkan"}), true},
      {Cage({"-m", "last", "--", "prog"}), true},
      {Cage({"-m", "s", "--", "prog"}), true},  // "s" is -m's value
      {Cage({"-dms", "--", "prog"}), true},     // here too
      {Cage({"--", "prog", "-s"}), true},       // the program's own option
      {Cage({"-s", "--", "prog"}), false},
      {Cage({"-ds", "--", "prog"}), false},
      {Cage({"-m", "last", "-s", "prog"}), false},
      // Options after the program's name are the compositor's own, up to "--".
      {Cage({"prog", "-s"}), false},
      {Cage({"prog", "arg", "-dv", "-rs"}), false},
      {Cage({"prog", "-", "-s"}), false},         // a lone "-" is a word
      {Cage({"-m", "--", "prog", "-s"}), false},  // "--" is -m's value
      {Cage({"prog", "-m", "-s"}), true},         // "-s" is -m's value
      {Cage({"prog", "--", "-s"}), true},
      {Cage({"prog", "arg", "--", "-s"}), true},
      // With POSIXLY_CORRECT, whatever its value, the options end at the name.
      {Cage({"prog", "-s"}, WithPosixlyCorrect()), true},
      {Cage({"-d", "prog", "-s"}, WithPosixlyCorrect("1")), true},
      {Cage({"-d", "-s", "prog"}, WithPosixlyCorrect()), false},
      {Cage({"prog"}, {"XKB_DEFAULT_OPTIONS=grp:alt_shift_toggle"}), false},
      {Cage({"prog"}, {"XKB_DEFAULT_OPTIONS=srvrkeys:nonexistent"}), false},
      {Cage({"prog"}, {}), false},
      {TCompositorFacts{"/usr/bin/weston", {"weston"}, kSessionEnv}, false},
      {TCompositorFacts{"/usr/bin/cage-not", {"cage"}, kSessionEnv}, false},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const auto& a : c.facts.args) line += a + " ";
    EXPECT_EQ(KioskKeysLocked(c.facts), c.keysLocked) << line;
  }
}

TEST(KioskFacts, NoXServerOnlyWhenTheLauncherReplacedIt) {
  EXPECT_TRUE(KioskWithoutXServer(Cage({"prog"})));
  EXPECT_FALSE(KioskWithoutXServer(Cage({"prog"}, {"WLR_XWAYLAND=/usr/bin/Xwayland"})));
  EXPECT_FALSE(KioskWithoutXServer(Cage({"prog"}, {})));
  EXPECT_FALSE(KioskWithoutXServer(TCompositorFacts{"/usr/bin/sway", {"sway"}, kSessionEnv}));
}

// The facts of a real process started as the kiosk session's launcher starts
// the compositor: an executable named "cage" with the session's environment.
TEST(KioskFacts, ReadsARunningCompositorsFacts) {
  TTempDir dir;
  const std::string cage = dir.File("cage");
  std::filesystem::copy_file("/bin/sleep", cage);
  std::vector<std::string> env = kSessionEnv;
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char arg0[] = "cage", arg1[] = "--", arg2[] = "30";
  char* argv[] = {arg0, arg1, arg2, nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, cage.c_str(), nullptr, nullptr, argv, envp.data()), 0);
  TCompositorFacts facts;
  // Read until the child has exec'ed: its executable is no longer ours, and
  // (a moment later) its new command line and environment are in place.
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(ReadCompositorFacts(pid, facts));
    if (facts.exe == cage && !facts.args.empty() && !facts.env.empty()) break;
    usleep(10000);
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  EXPECT_EQ(facts.exe, cage);
  EXPECT_EQ(facts.args, (std::vector<std::string>{"cage", "--", "30"}));
  EXPECT_EQ(facts.env, kSessionEnv);
  EXPECT_TRUE(IsKioskCompositor(facts));
  EXPECT_TRUE(KioskKeysLocked(facts));
  EXPECT_TRUE(KioskWithoutXServer(facts));
  EXPECT_FALSE(ReadCompositorFacts(pid, facts)) << "a process that is gone";
}
