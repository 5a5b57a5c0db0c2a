// The save-folder lock with flock(2): the lock belongs to the open file, so it
// goes when the program exits or is killed, and a second open of the same file
// (another game) cannot take it.
#include "platform/os/save_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

const char* SaveLockFileName() { return "KTSAVE.BIN.lock"; }

void SaveLock::Release() {
    if (handle_ == -1) return;
    ::close(static_cast<int>(handle_));  // closing the file drops its lock
    handle_ = -1;
}

SaveLockResult TryLockSaveFolder(const std::string& dir, SaveLock* out, std::string* detail) {
    out->Release();
    const std::string path = dir + SaveLockFileName();
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // A lock file left by an earlier run in a folder that has since become
    // read-only can still be locked through a read-only open.
    if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (detail) *detail = path + ": " + std::strerror(errno);
        return SaveLockResult::Unavailable;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int e = errno;
        ::close(fd);
        if (detail) *detail = path + ": " + std::strerror(e);
        // A file system without locks cannot tell two games apart; the game
        // still runs there, as it did before it had a lock.
        return e == EWOULDBLOCK ? SaveLockResult::InUse : SaveLockResult::Unavailable;
    }
    out->handle_ = fd;
    return SaveLockResult::Locked;
}
