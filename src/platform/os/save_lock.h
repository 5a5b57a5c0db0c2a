// One game per save folder: an advisory lock on a file beside the save, held
// for as long as the program runs. The operating system drops it when the
// program ends in any way, so a crashed game never leaves the folder locked.
#pragma once

#include <string>

enum class SaveLockResult {
    Locked,       // this program owns the folder's saves
    InUse,        // another running game holds the lock
    Unavailable,  // no lock file can be made (a read-only folder); nothing to guard
};

class SaveLock;

// dir ends in '/' (or is empty for the current folder). *detail says why for
// InUse and Unavailable.
SaveLockResult TryLockSaveFolder(const std::string& dir, SaveLock* out, std::string* detail);
// The name of the lock file inside a save folder; it stays there between runs.
const char* SaveLockFileName();

class SaveLock {
 public:
    SaveLock() = default;
    ~SaveLock() { Release(); }
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    bool held() const { return handle_ != -1; }
    void Release();

 private:
    friend SaveLockResult TryLockSaveFolder(const std::string&, SaveLock*, std::string*);
    long long handle_ = -1;  // the open lock file (a descriptor or a handle); -1 when none
};
