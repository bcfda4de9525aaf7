// X11: the guardian of the station's X server settings: a small process of the
// program's own that makes the lock's lasting changes (TX11Station) on an X
// connection of its own and puts them back when the program lets go of the
// lock, or when the program is gone, however it ended (killed outright,
// crashed, its X connection cut): it learns that from the end of a pipe
// whose other end only the program holds.
// - It is forked, without exec, while the program still has one thread
//   (before the application object exists); it holds no X connection until
//   asked to lock, and ends as soon as the program is gone.
// - Locked, it also watches its own X connection: when the X server goes
//   away, there is nothing left to put back and it ends.
// - It puts back only what it changed, and only where the server still
//   holds what it set (see TX11Station).
// - It goes by a name of its own ("kguard" in ps, its command line
//   included), which a search for the program's name does not find: a
//   `pkill -9 zorkan` ends the program alone, and the guardian puts the
//   station back.
// - While it holds the station's changes it owns the guardian's claim
//   (TX11Claim), so that no other program locks the server before it has
//   put them back.
// - The terminal's signals (Ctrl+C, hang-up) reach the program alone; the
//   guardian ends, putting the station back, on SIGTERM, which it also gets
//   when the program's main thread ends.
// - The program reaps it at the end; when the program is killed, it is
//   handed to the system's process reaper like any orphan, and ends.
#pragma once

#include <sys/types.h>

#include <string>

class TX11Guardian {
 public:
  // Starts the guardian process; Running() is false when that failed.
  // argv: main's, whose strings the guardian's command line takes over
  // (the program's own stay as they are).
  explicit TX11Guardian(char** argv = nullptr);
  // Ends the guardian (putting back what it still holds) and reaps it.
  ~TX11Guardian();
  TX11Guardian(const TX11Guardian&) = delete;
  TX11Guardian& operator=(const TX11Guardian&) = delete;

  bool Running() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }

  // Has the guardian capture the settings of the X server display and
  // change them for the lock; false (nothing changed) when it could not.
  bool Lock(const std::string& display);
  // Has it put back what it changed, and waits until it has; it stays for a
  // later Lock. False when it did not say it had (it is gone, killed, or
  // does not answer): what it changed may still be changed.
  bool Release();

 private:
  bool Ask(char command, const std::string& argument, char& reply);
  void Stop();

  pid_t pid_ = -1;
  int command_ = -1;  // the program's end: closed, the guardian acts
  int reply_ = -1;
};
