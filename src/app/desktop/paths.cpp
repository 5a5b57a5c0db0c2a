#include "app/desktop/paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "data/files/file_io.h"
#include "platform/os/os.h"

namespace {

std::string WithSlash(std::string d) {
    if (!d.empty() && d.back() != '/') d.push_back('/');
    return d;
}

// Absolute on the system the game runs on: "/..." everywhere, and also
// "C:\..." on Windows.
bool Absolute(const std::string& path) {
    return !path.empty() && (path[0] == '/' || std::filesystem::path(path).is_absolute());
}

// XDG values must be absolute; anything else is to be ignored.
std::string BaseDir(const std::string& xdg, const std::string& home, const char* fallback) {
    if (Absolute(xdg)) return WithSlash(xdg);
    return WithSlash(home) + fallback;
}

// The folder above dir ("/opt/zq/bin/" gives "/opt/zq/"); "" and "./" give "../".
std::string Parent(const std::string& dir) {
    std::string d = dir;
    while (!d.empty() && d.back() == '/') d.pop_back();
    if (d.empty() || d == ".") return dir.empty() || dir[0] != '/' ? "../" : "/";
    const size_t cut = d.rfind('/');
    if (cut == std::string::npos) return "./";
    const std::string last = d.substr(cut + 1);
    if (last == "..") return d + "/../";
    return d.substr(0, cut + 1);
}

}  // namespace

DesktopEnv DesktopEnv::FromProcess() {
    DesktopEnv e;
    e.home = zq_os::Env("HOME");
    e.xdgDataHome = zq_os::Env("XDG_DATA_HOME");
    e.xdgConfigHome = zq_os::Env("XDG_CONFIG_HOME");
    e.systemDataDir = zq_os::SystemUserDataDirectory();
    e.systemPicturesDir = zq_os::SystemPicturesDirectory();
    return e;
}

std::string FindDataDirectory(const std::string& programDir) {
    if (FileExists(programDir + "KT.DAT")) return programDir;
    // bin/../share/zentoquest (cmake --install), games/../share/games/zentoquest
    // (the Debian package).
    for (const char* share : {"share/zentoquest/", "share/games/zentoquest/"}) {
        const std::string installed = Parent(programDir) + share;
        if (FileExists(installed + "KT.DAT")) return installed;
    }
    return programDir;
}

bool IsInstalledDataDirectory(const std::string& programDir, const std::string& dataDir) {
    const std::string data = WithSlash(dataDir);
    for (const char* share : {"share/zentoquest/", "share/games/zentoquest/"}) {
        const std::string installed = Parent(programDir) + share;
        if (data == installed) return true;
        // The same folder named another way (--data-dir /usr/share/../share/...).
        // The Windows build's C++ library cannot compare two folders that way
        // (it reports them missing); their canonical names can be compared.
        std::error_code ec, ec2;
        if (zq_os::IsDirectory(data) && zq_os::IsDirectory(installed) &&
            ((std::filesystem::equivalent(data, installed, ec) && !ec) ||
             (std::filesystem::canonical(data, ec) == std::filesystem::canonical(installed, ec2) && !ec &&
              !ec2)))
            return true;
    }
    return false;
}

std::string UserDataDirectory(const DesktopEnv& env) {
    if (!env.systemDataDir.empty()) return WithSlash(env.systemDataDir);
    return BaseDir(env.xdgDataHome, env.home, ".local/share/") + "zentoquest/";
}

std::string UserConfigFile(const DesktopEnv& env) {
    if (!env.systemDataDir.empty()) return WithSlash(env.systemDataDir) + "config.txt";
    return BaseDir(env.xdgConfigHome, env.home, ".config/") + "zentoquest/config.txt";
}

std::string PicturesDirectory(const DesktopEnv& env) {
    if (!env.systemPicturesDir.empty()) return WithSlash(env.systemPicturesDir);
    const std::string home = WithSlash(env.home);
    std::ifstream in(zq_os::NativePath(BaseDir(env.xdgConfigHome, env.home, ".config/") + "user-dirs.dirs"));
    std::string line;
    while (std::getline(in, line)) {
        // XDG_PICTURES_DIR="$HOME/Pictures", the only form xdg-user-dirs writes.
        const std::string key = "XDG_PICTURES_DIR=";
        if (line.compare(0, key.size(), key) != 0) continue;
        std::string v = line.substr(key.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        if (v.compare(0, 5, "$HOME") == 0) v = home + (v.size() > 6 ? v.substr(6) : "");
        // A pictures folder set to the home folder itself means "none" to
        // xdg-user-dirs; the fallback below is then the better place.
        if (!Absolute(v) || WithSlash(v) == home) break;
        return WithSlash(v);
    }
    return home + "Pictures/";
}

bool MakeDirectories(const std::string& dir) {
    if (dir.empty()) return true;
    std::string path;
    std::stringstream parts(dir);
    std::string part;
    if (dir[0] == '/') path = "/";
    while (std::getline(parts, part, '/')) {
        if (part.empty()) continue;
        path += part + "/";
        if (!zq_os::MakeDirectory(path)) return false;
    }
    return zq_os::IsDirectory(dir);
}

bool DirectoryWritable(const std::string& dir) { return zq_os::DirectoryWritable(dir); }

bool ChooseSaveDirectory(const std::string& dataDir, const std::string& saveDirOption, const DesktopEnv& env,
                         std::string* dir, std::string* note, std::string* error,
                         bool (*writable)(const std::string&), bool installed) {
    note->clear();
    if (!saveDirOption.empty()) {
        *dir = WithSlash(saveDirOption);
        if (!MakeDirectories(*dir)) {
            *error = "cannot create the save directory " + *dir + ": " + std::strerror(errno);
            return false;
        }
        return true;
    }
    // The save is replaced by writing a new file beside it and renaming it,
    // so it is the directory that must be writable, not only the file.
    if (!installed && writable(dataDir)) {
        *dir = dataDir;
        return true;
    }
    const std::string user = UserDataDirectory(env);
    if (!MakeDirectories(user)) {
        *error = "cannot create the save directory " + user + ": " + std::strerror(errno);
        return false;
    }
    *dir = user;
    const std::string beside = dataDir + "KTSAVE.BIN";
    if (FileExists(beside) && !FileExists(user + "KTSAVE.BIN")) {
        std::vector<uint8_t> bytes;
        std::string why;
        if (ReadFileBytes(beside, &bytes, &why, 1 << 20) && ReplaceFile(user + "KTSAVE.BIN", bytes, &why)) {
            *note = std::string(installed ? "the game is installed" : "the program's folder is read-only") +
                    "; the save " + beside + " now lives in " + user;
        } else {
            *error = "cannot copy the save " + beside + " to " + user + ": " + why;
            return false;
        }
    }
    return true;
}
