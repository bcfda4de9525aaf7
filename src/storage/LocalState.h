#pragma once
// What the station's own disk offers the protocol's local copy: the user's
// state folder, and an identity of the file system a folder lies on, so
// that a share unmounted under its mount point is never written into.
// Paths are UTF-8 on every system (LocalState.cpp on Linux,
// LocalStateWin.cpp on Windows).

#include <string>

// The folder where this station keeps its copies of protocols, made with
// its parents when missing (private to the user where the system allows):
// "$XDG_STATE_HOME/zorkan" or "~/.local/state/zorkan" on Linux,
// "%LOCALAPPDATA%\Zorkan" on Windows. "" when none can be found or made.
std::string LocalStateFolder();

// Makes folder and its missing parents; true when it exists as a folder.
bool MakeFolders(const std::string& folder);

// An identity of the file system that holds folder (the device on Linux,
// the volume's serial number on Windows), "" when it cannot be told.
std::string FileSystemIdentity(const std::string& folder);
