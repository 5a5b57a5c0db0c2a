#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "data/files/sjis.h"
#include "platform/os/os.h"

namespace zq_os {
namespace {

// Windows' code page 932 is what the game's texts were written in; plain
// Shift_JIS lacks its NEC and IBM extensions (circled digits, the wave dash).
constexpr const char* kSjisCode = "CP932";

int Utf8CharLength(unsigned char b) {
    if (b >= 0xF0) return 4;
    if (b >= 0xE0) return 3;
    if (b >= 0xC0) return 2;
    return 1;
}

// Converts with iconv; a character that has no form in the target (or a
// broken input sequence) becomes '?' and clears *ok, so a bad text still
// shows where it went wrong instead of vanishing.
std::string Convert(const char* to, const char* from, const std::string& in, bool sourceIsSjis, bool* ok) {
    if (ok) *ok = true;
    std::string out;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        if (ok) *ok = false;
        return out;
    }
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[256];
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, dst - buffer);
        if (r != static_cast<size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL: skip one character of the input.
        if (ok) *ok = false;
        size_t skip = sourceIsSjis ? SjisCharLength(static_cast<unsigned char>(*src))
                                   : Utf8CharLength(static_cast<unsigned char>(*src));
        if (skip > srcLeft) skip = srcLeft;
        src += skip;
        srcLeft -= skip;
        out.push_back('?');
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return out;
}

}  // namespace

FILE* OpenFile(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

bool PathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool RegularFileSize(FILE* f, uint64_t* size) {
    struct stat st;
    if (::fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    *size = static_cast<uint64_t>(st.st_size);
    return true;
}

bool WriteWholeFile(const std::string& path, const uint8_t* data, size_t size, bool flush) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int e = errno;
            ::close(fd);
            errno = e;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // The data must be on disk before the rename makes it the file; otherwise
    // a power cut could leave a renamed but empty file.
    const bool synced = !flush || ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

bool ReplaceByRename(const std::string& from, const std::string& to, bool flush) {
    if (::rename(from.c_str(), to.c_str()) != 0) return false;
    if (!flush) return true;
    // Make the rename itself durable; a folder that cannot be synced (some
    // file systems refuse) does not undo a rename that already happened.
    const size_t slash = to.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : to.substr(0, slash + 1);
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return true;
}

bool RemoveFile(const std::string& path) { return std::remove(path.c_str()) == 0; }

bool MakeDirectory(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) == 0) return true;
    const int e = errno;
    if (e == EEXIST && IsDirectory(path)) return true;
    errno = e;
    return false;
}

bool DirectoryWritable(const std::string& dir) {
    return ::access(dir.empty() ? "." : dir.c_str(), W_OK) == 0;
}

std::string LastErrorText() { return std::strerror(errno); }

std::string ExecutablePath() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string SystemUserDataDirectory() { return ""; }

std::string SystemPicturesDirectory() { return ""; }

std::vector<std::string> StartProcess(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

bool HasErrorOutput() { return true; }

bool LogErrorsTo(const std::string&) { return true; }

void ShowFatalError(const std::string& text) { std::fprintf(stderr, "zentoquest: %s\n", text.c_str()); }

}  // namespace zq_os

namespace zq_os {

std::string ConvertText(bool toSjis, const std::string& in, bool* ok) {
    return toSjis ? Convert(kSjisCode, "UTF-8", in, false, ok) : Convert("UTF-8", kSjisCode, in, true, ok);
}

}  // namespace zq_os
