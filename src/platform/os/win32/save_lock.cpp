// The save-folder lock with LockFileEx: the lock belongs to the open handle,
// so it goes when the program exits or is killed, and another game's open of
// the same file cannot take it.
#include "platform/os/save_lock.h"

#include <windows.h>

#include "platform/os/os.h"

const char* SaveLockFileName() { return "KTSAVE.BIN.lock"; }

void SaveLock::Release() {
    if (handle_ == -1) return;
    CloseHandle(reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle_)));  // closing drops the lock
    handle_ = -1;
}

SaveLockResult TryLockSaveFolder(const std::string& dir, SaveLock* out, std::string* detail) {
    out->Release();
    const std::string path = dir + SaveLockFileName();
    const std::wstring wide = zq_os::NativePath(path).wstring();
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    // A lock file left by an earlier run in a folder that has since become
    // read-only can still be locked through a read-only open.
    if (h == INVALID_HANDLE_VALUE)
        h = CreateFileW(wide.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                        nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        if (detail) *detail = path + ": cannot be opened (error " + std::to_string(GetLastError()) + ")";
        return SaveLockResult::Unavailable;
    }
    OVERLAPPED whole{};
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
        const DWORD e = GetLastError();
        CloseHandle(h);
        if (detail) *detail = path + ": locked (error " + std::to_string(e) + ")";
        // A file system without locks cannot tell two games apart; the game
        // still runs there, as it did before it had a lock.
        return e == ERROR_LOCK_VIOLATION ? SaveLockResult::InUse : SaveLockResult::Unavailable;
    }
    out->handle_ = static_cast<long long>(reinterpret_cast<intptr_t>(h));
    return SaveLockResult::Locked;
}
