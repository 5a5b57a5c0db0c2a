// Windows: paths go to the wide ("W") calls as UTF-16, the program is a GUI
// program that borrows its parent's console when it has one.
// windows.h first: the other system headers build on its types.
// clang-format off
#include <windows.h>
#include <io.h>
#include <knownfolders.h>
#include <mmsystem.h>
#include <shellapi.h>
#include <shlobj.h>
#include <sys/stat.h>
// clang-format on

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "data/files/sjis.h"
#include "platform/os/os.h"

namespace zq_os {
namespace {

bool gWatched = true;  // a console or a redirection shows stderr
bool gLogged = false;

std::wstring Wide(const std::string& s) {
    if (s.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

std::string Narrow(const wchar_t* w, size_t len) {
    if (len == 0) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, w, static_cast<int>(len), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w, static_cast<int>(len), s.data(), n, nullptr, nullptr);
    return s;
}
std::string Narrow(const std::wstring& w) { return Narrow(w.data(), w.size()); }

// The game builds its paths with '/', which Windows accepts everywhere.
std::string ForwardSlashes(std::string s) {
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

// The failed call's reason as errno, so that the messages read the same as
// on other systems.
void SetErrnoFromLastError() {
    switch (GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
            errno = ENOENT;
            break;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
            errno = EACCES;
            break;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            errno = EBUSY;
            break;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            errno = ENOSPC;
            break;
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS:
            errno = EEXIST;
            break;
        case ERROR_FILENAME_EXCED_RANGE:
            errno = ENAMETOOLONG;
            break;
        default:
            errno = EIO;
    }
}

DWORD Attributes(const std::string& path) { return GetFileAttributesW(Wide(path).c_str()); }

std::string KnownFolder(REFKNOWNFOLDERID id) {
    PWSTR folder = nullptr;
    std::string dir;
    if (SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &folder) == S_OK)
        dir = ForwardSlashes(Narrow(std::wstring(folder)));
    CoTaskMemFree(folder);
    return dir;
}

void EndTimerPeriod() { timeEndPeriod(1); }

bool HandleUsable(DWORD which) {
    const HANDLE h = GetStdHandle(which);
    return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

}  // namespace

FILE* OpenFile(const std::string& path, const char* mode) {
    return _wfopen(Wide(path).c_str(), Wide(mode).c_str());
}

bool PathExists(const std::string& path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

bool IsDirectory(const std::string& path) {
    const DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool RegularFileSize(FILE* f, uint64_t* size) {
    struct _stat64 st;
    if (_fstat64(_fileno(f), &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) return false;
    *size = static_cast<uint64_t>(st.st_size);
    return true;
}

bool WriteWholeFile(const std::string& path, const uint8_t* data, size_t size, bool flush) {
    const HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        SetErrnoFromLastError();
        return false;
    }
    size_t done = 0;
    bool ok = true;
    while (ok && done < size) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size - done, 1u << 30));
        DWORD written = 0;
        ok = WriteFile(h, data + done, chunk, &written, nullptr) && written > 0;
        done += written;
    }
    // The data must be on the disk before the move makes it the file.
    ok = ok && (!flush || FlushFileBuffers(h));
    if (!ok) SetErrnoFromLastError();
    const int e = errno;
    if (!CloseHandle(h) && ok) {
        SetErrnoFromLastError();
        return false;
    }
    errno = e;
    return ok;
}

bool ReplaceByRename(const std::string& from, const std::string& to, bool flush) {
    // WRITE_THROUGH returns only once the move is on the disk.
    const DWORD how = MOVEFILE_REPLACE_EXISTING | (flush ? MOVEFILE_WRITE_THROUGH : 0);
    if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), how)) return true;
    SetErrnoFromLastError();
    return false;
}

bool RemoveFile(const std::string& path) {
    if (DeleteFileW(Wide(path).c_str())) return true;
    SetErrnoFromLastError();
    return false;
}

bool MakeDirectory(const std::string& path) {
    if (IsDirectory(path)) return true;
    if (CreateDirectoryW(Wide(path).c_str(), nullptr) || IsDirectory(path)) return true;
    SetErrnoFromLastError();
    return false;
}

bool DirectoryWritable(const std::string& dir) {
    // Access rights on Windows are lists, not bits: the one sure answer is
    // to create a file there (gone again when its handle closes).
    std::string probe = dir.empty() ? std::string(".") : dir;
    if (probe.back() != '/' && probe.back() != '\\') probe.push_back('/');
    probe += "zq-write-test-" + std::to_string(GetCurrentProcessId()) + ".tmp";
    const HANDLE h = CreateFileW(Wide(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

std::string LastErrorText() { return std::strerror(errno); }

std::string ExecutablePath() {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return "";
        if (n < buf.size()) return ForwardSlashes(Narrow(buf.data(), n));
        buf.resize(buf.size() * 2);
    }
}

std::string Env(const char* name) {
    const wchar_t* v = _wgetenv(Wide(name).c_str());
    return v ? Narrow(std::wstring(v)) : "";
}

std::string SystemUserDataDirectory() {
    std::string dir = KnownFolder(FOLDERID_RoamingAppData);
    if (dir.empty()) dir = ForwardSlashes(Env("APPDATA"));
    if (dir.empty()) return "";
    if (dir.back() != '/') dir.push_back('/');
    return dir + "zentoquest/";
}

std::string SystemPicturesDirectory() {
    std::string dir = KnownFolder(FOLDERID_Pictures);
    if (!dir.empty() && dir.back() != '/') dir.push_back('/');
    return dir;
}

std::vector<std::string> StartProcess(int argc, char** argv) {
    // Sleep and the timers tick every 15.6 ms unless asked for 1 ms; the
    // frame loop waits for intervals of 2 ms.
    if (timeBeginPeriod(1) == TIMERR_NOERROR) std::atexit(EndTimerPeriod);

    // A GUI program has no console of its own; started from one, it writes
    // its text there, and with stdout or stderr redirected, into the file.
    if (!HandleUsable(STD_ERROR_HANDLE) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stderr);
        if (!HandleUsable(STD_OUTPUT_HANDLE)) std::freopen("CONOUT$", "w", stdout);
        SetConsoleOutputCP(CP_UTF8);
    }
    gWatched = HandleUsable(STD_ERROR_HANDLE);

    std::vector<std::string> args;
    int n = 0;
    if (wchar_t** w = CommandLineToArgvW(GetCommandLineW(), &n)) {
        for (int i = 0; i < n; ++i) args.push_back(Narrow(std::wstring(w[i])));
        LocalFree(w);
    }
    if (args.empty()) args.assign(argv, argv + argc);
    return args;
}

bool HasErrorOutput() { return gWatched || gLogged; }

bool LogErrorsTo(const std::string& path) {
    if (gWatched || gLogged) return true;
    if (_wfreopen(Wide(path).c_str(), L"w", stderr) == nullptr) return false;
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    gLogged = true;
    return true;
}

void ShowFatalError(const std::string& text) {
    std::fprintf(stderr, "zentoquest: %s\n", text.c_str());
    if (!gWatched) MessageBoxW(nullptr, Wide(text).c_str(), L"ZENTO QUEST", MB_OK | MB_ICONERROR);
}

namespace {

constexpr UINT kSjisCodePage = 932;

int Utf8CharLength(unsigned char b) {
    if (b >= 0xF0) return 4;
    if (b >= 0xE0) return 3;
    if (b >= 0xC0) return 2;
    return 1;
}

// One character at a time, so that a character without a form becomes one
// '?' and the rest of the text still converts.
bool SjisCharToUtf8(const char* c, int len, std::string* out) {
    wchar_t w[2];
    const int n = MultiByteToWideChar(kSjisCodePage, MB_ERR_INVALID_CHARS, c, len, w, 2);
    if (n <= 0) return false;
    *out += Narrow(w, static_cast<size_t>(n));
    return true;
}

bool Utf8CharToSjis(const char* c, int len, std::string* out) {
    wchar_t w[2];
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, c, len, w, 2);
    if (n <= 0) return false;
    char m[4];
    BOOL lossy = FALSE;
    const int k =
        WideCharToMultiByte(kSjisCodePage, WC_NO_BEST_FIT_CHARS, w, n, m, sizeof m, nullptr, &lossy);
    if (k <= 0 || lossy) return false;
    out->append(m, static_cast<size_t>(k));
    return true;
}

}  // namespace

std::string ConvertText(bool toSjis, const std::string& in, bool* ok) {
    if (ok) *ok = true;
    std::string out;
    size_t i = 0;
    while (i < in.size()) {
        const auto b = static_cast<unsigned char>(in[i]);
        size_t len = toSjis ? Utf8CharLength(b) : SjisCharLength(b);
        if (len > in.size() - i) len = in.size() - i;
        const bool done = b < 0x80 ? (out.push_back(static_cast<char>(b)), true)
                          : toSjis ? Utf8CharToSjis(in.data() + i, static_cast<int>(len), &out)
                                   : SjisCharToUtf8(in.data() + i, static_cast<int>(len), &out);
        if (!done) {
            if (ok) *ok = false;
            out.push_back('?');
        }
        i += len;
    }
    return out;
}

}  // namespace zq_os
