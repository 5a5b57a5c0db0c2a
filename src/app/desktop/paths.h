// Where an installed game finds its data, keeps its save file and config,
// and puts its screenshots, following the XDG base directories.
#pragma once

#include <string>

// The environment the directories are derived from; FromProcess() reads it.
struct DesktopEnv {
    std::string home;           // $HOME
    std::string xdgDataHome;    // $XDG_DATA_HOME
    std::string xdgConfigHome;  // $XDG_CONFIG_HOME
    // The system's own per-user folders, where it has them (Windows: the
    // game's folder in %APPDATA% and the Pictures folder); when set they win
    // over the XDG places.
    std::string systemDataDir;
    std::string systemPicturesDir;
    static DesktopEnv FromProcess();
};

// Directories end in '/'. An empty program directory means the current one.
//
// The data beside the program wins; otherwise an installed layout
// (bin/../share/zentoquest, or games/../share/games/zentoquest as Debian
// packages games). When neither holds KT.DAT the program directory
// is kept, so that the start-up error names the place players expect.
std::string FindDataDirectory(const std::string& programDir);
// Whether dataDir is the installed layout's data folder for a program in
// programDir (bin/../share/zentoquest, games/../share/games/zentoquest): a
// folder the package manager or the installer owns, never a save folder.
bool IsInstalledDataDirectory(const std::string& programDir, const std::string& dataDir);

// $XDG_DATA_HOME/zentoquest/, else ~/.local/share/zentoquest/. A relative
// XDG value is ignored, as the base directory rules ask.
std::string UserDataDirectory(const DesktopEnv& env);
// $XDG_CONFIG_HOME/zentoquest/config.txt, else ~/.config/zentoquest/config.txt.
std::string UserConfigFile(const DesktopEnv& env);
// The user's pictures folder as xdg-user-dir names it (XDG_PICTURES_DIR in
// user-dirs.dirs), else ~/Pictures/.
std::string PicturesDirectory(const DesktopEnv& env);

// Where KTSAVE.BIN lives. An explicit --save-dir wins. An installed game
// (installed true) always saves in the user's data directory, created on
// demand, whoever runs it and whatever the folder's permissions. Otherwise the
// data directory when it can be written (a game unpacked in the player's own
// folder), else the user's data directory. A save left beside a read-only program is
// copied there once, so nothing is lost when a game moves from a folder to an installation. *note says what
// was done when it is worth telling; false with *error when the directory cannot be made.
// writable says whether a directory can take new files (root can write
// anywhere, so tests pass their own).
bool DirectoryWritable(const std::string& dir);
bool ChooseSaveDirectory(const std::string& dataDir, const std::string& saveDirOption, const DesktopEnv& env,
                         std::string* dir, std::string* note, std::string* error,
                         bool (*writable)(const std::string&) = DirectoryWritable, bool installed = false);

// mkdir -p; true when the directory exists afterwards.
bool MakeDirectories(const std::string& dir);
