// The few operating-system calls the game makes itself (files, folders, the
// program's own path, the environment, the process's start), behind one
// interface with a POSIX and a Windows implementation; CMake picks one.
//
// Every path and text here is UTF-8. The Windows implementation turns paths
// into UTF-16 at the system call, so a folder or user name in Japanese works
// wherever a path goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace zq_os {

// A path for the standard library's streams and std::filesystem. A
// std::filesystem::path made from a std::string takes the bytes in the
// system's code page on Windows; from char8_t they are always UTF-8.
inline std::filesystem::path NativePath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
inline std::string Utf8Path(const std::filesystem::path& p) {
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}

// fopen with a UTF-8 path.
FILE* OpenFile(const std::string& path, const char* mode);
bool PathExists(const std::string& path);
bool IsDirectory(const std::string& path);
// The size of an open regular file; false for pipes and the like.
bool RegularFileSize(FILE* f, uint64_t* size);
// Creates or truncates path and writes all of data; with `flush` the data is
// on the disk before it returns.
bool WriteWholeFile(const std::string& path, const uint8_t* data, size_t size, bool flush = true);
// Renames from over to, replacing it; with `flush` the rename is on the disk
// before it returns.
bool ReplaceByRename(const std::string& from, const std::string& to, bool flush = true);
bool RemoveFile(const std::string& path);
// One level; true when the folder exists afterwards.
bool MakeDirectory(const std::string& path);
// Whether new files can be created in dir ("" is the current folder).
bool DirectoryWritable(const std::string& dir);
// The text of the last failed call above, for messages.
std::string LastErrorText();

// The program file's own full path, "" when unknown.
std::string ExecutablePath();
// An environment variable, "" when unset.
std::string Env(const char* name);
// The per-user folder for the game's files on this system, ending in the
// separator ("" when the system has none): %APPDATA%\zentoquest\ on Windows;
// empty elsewhere, where the XDG rules decide.
std::string SystemUserDataDirectory();
// The user's pictures folder where the system names one, else "".
std::string SystemPicturesDirectory();

// Text between UTF-8 and Windows' code page 932 (Shift-JIS with NEC and
// IBM extensions), the code of the game's texts: a character without a form
// in the target, or a broken one in the source, becomes '?' and clears *ok.
std::string ConvertText(bool toSjis, const std::string& in, bool* ok);

// Process start: the arguments as UTF-8 (on Windows from the wide command
// line), the finest timer resolution, a console for text output when one
// is there. Call first thing in main.
std::vector<std::string> StartProcess(int argc, char** argv);
// Whether text written to stderr reaches anyone (a console, a pipe, a file).
bool HasErrorOutput();
// From now on, stderr also goes to this file (created afresh) when nothing
// else shows it; false when it cannot be opened.
bool LogErrorsTo(const std::string& path);
// A fatal error before the game's own window exists: stderr, and a system
// message box when nobody reads stderr.
void ShowFatalError(const std::string& text);

}  // namespace zq_os
