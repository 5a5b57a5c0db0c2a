// Whole-file reading and crash-safe whole-file replacement. The replacement
// writes "<path>.tmp", flushes it to disk and renames it over the file, so the
// file is always either its old or its new contents. The system calls go
// through FileOps so that a test can make a write fail part-way or stop the
// "process" between the write and the rename.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct FileOps {
    // Each returns true on success; write may write fewer bytes than asked
    // only by failing.
    bool (*writeAll)(const std::string& path, const uint8_t* data, size_t size) = nullptr;
    bool (*rename)(const std::string& from, const std::string& to) = nullptr;
    // After text was appended to a file (none: nothing more to do); false
    // when the text is not kept after all.
    bool (*appended)(const std::string& path) = nullptr;
};

// The real system calls (open/write/fsync/close, rename and fsync of the folder).
const FileOps& SystemFileOps();
// Replaces the ops used by ReplaceFile; nullptr restores the system ones.
void SetFileOps(const FileOps* ops);

// False with *err when the file cannot be opened or read, or holds more than
// maxSize bytes (so that a wrong file never fills the memory).
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>* out, std::string* err,
                   size_t maxSize = SIZE_MAX);
bool FileExists(const std::string& path);
// Writes data to path + ".tmp" and renames it over path.
bool ReplaceFile(const std::string& path, const std::vector<uint8_t>& data, std::string* err);
// Appends text to the end of path, creating the file with `header` first when
// it is new or empty. The file is never read: only its last byte is looked
// at, and when a cut-off line ends the file the text starts on a line of its
// own. One write call, so two writers never interleave inside a line.
bool AppendText(const std::string& path, const std::string& header, const std::string& text,
                std::string* err);
