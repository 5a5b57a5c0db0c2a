#include "data/files/file_io.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/os/os.h"

namespace {

bool SystemWriteAll(const std::string& path, const uint8_t* data, size_t size) {
    return zq_os::WriteWholeFile(path, data, size);
}

bool SystemRename(const std::string& from, const std::string& to) { return zq_os::ReplaceByRename(from, to); }

// Asks for huge pages under a large buffer that nothing has written yet, so
// that filling it takes a handful of page faults instead of one every 4 KB
// (a 12 MB data file was three thousand faults). Only a hint.
void AdviseHugePages([[maybe_unused]] void* start, [[maybe_unused]] size_t size) {
#if defined(__linux__)
    constexpr uintptr_t kHuge = uintptr_t{2} << 20;
    const auto from = (reinterpret_cast<uintptr_t>(start) + kHuge - 1) & ~(kHuge - 1);
    const auto to = (reinterpret_cast<uintptr_t>(start) + size) & ~(kHuge - 1);
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
}

std::string Reason(int e) { return e ? std::string(" (") + std::strerror(e) + ")" : std::string(); }

const FileOps kSystemOps{SystemWriteAll, SystemRename};
const FileOps* currentOps = &kSystemOps;

}  // namespace

const FileOps& SystemFileOps() { return kSystemOps; }

void SetFileOps(const FileOps* ops) { currentOps = ops ? ops : &kSystemOps; }

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>* out, std::string* err, size_t maxSize) {
    FILE* f = zq_os::OpenFile(path, "rb");
    if (f == nullptr) {
        if (err) *err = path + ": " + std::strerror(errno);
        return false;
    }
    std::vector<uint8_t> bytes;
    // Growing the buffer chunk by chunk copied the 12 MB data file about
    // twice over and doubled the start's peak memory; a regular file's size
    // is known, so the buffer is made that big once. The loop below still
    // copes with a file that grows or shrinks while it is read.
    uint64_t size = 0;
    if (zq_os::RegularFileSize(f, &size) && size > 0) {
        bytes.reserve(static_cast<size_t>(std::min<uint64_t>(size, maxSize)));
        AdviseHugePages(bytes.data(), bytes.capacity());
    }
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        if (n > maxSize - bytes.size()) {
            std::fclose(f);
            if (err) *err = path + ": larger than " + std::to_string(maxSize) + " bytes";
            return false;
        }
        bytes.insert(bytes.end(), buf, buf + n);
    }
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        if (err) *err = path + ": read error";
        return false;
    }
    *out = std::move(bytes);
    return true;
}

bool FileExists(const std::string& path) { return zq_os::PathExists(path); }

bool ReplaceFile(const std::string& path, const std::vector<uint8_t>& data, std::string* err) {
    const std::string tmp = path + ".tmp";
    errno = 0;
    if (!currentOps->writeAll(tmp, data.data(), data.size())) {
        const int e = errno;
        zq_os::RemoveFile(tmp);
        if (err) *err = tmp + ": cannot be written" + Reason(e);
        return false;
    }
    errno = 0;
    if (!currentOps->rename(tmp, path)) {
        const int e = errno;
        zq_os::RemoveFile(tmp);
        if (err) *err = path + ": cannot be replaced" + Reason(e);
        return false;
    }
    return true;
}

bool AppendText(const std::string& path, const std::string& header, const std::string& text,
                std::string* err) {
    errno = 0;
    std::FILE* f = zq_os::OpenFile(path, "ab");  // every write goes to the end
    if (f == nullptr) {
        if (err) *err = path + ": cannot be opened" + Reason(errno);
        return false;
    }
    std::string out;
    uint64_t size = 0;
    const bool sized = zq_os::RegularFileSize(f, &size);
    if (sized && size == 0) {
        out = header;
    } else if (sized) {
        // The last byte is read through a second, read-only opening: the
        // appending one may not be readable.
        char last = '\n';
        if (std::FILE* rd = zq_os::OpenFile(path, "rb")) {
            if (std::fseek(rd, -1, SEEK_END) == 0) {
                const int c = std::fgetc(rd);
                if (c != EOF) last = static_cast<char>(c);
            }
            std::fclose(rd);
        }
        if (last != '\n') out = "\n";
    }
    out += text;
    errno = 0;
    const size_t done = std::fwrite(out.data(), 1, out.size(), f);
    int e = done < out.size() ? (errno ? errno : ENOSPC) : 0;
    const bool closed = std::fclose(f) == 0;
    if (closed == false && e == 0) e = errno;
    if (done < out.size() || !closed) {
        if (err) *err = path + ": cannot be written" + Reason(e);
        return false;
    }
    if (currentOps->appended && !currentOps->appended(path)) {
        if (err) *err = path + ": cannot be kept";
        return false;
    }
    return true;
}
