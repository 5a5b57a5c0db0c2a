/*
 * Starts built programs as child processes for tests, with stdin from the null device and stdout
 * and stderr written to the given files, or discarded when a path is empty. BuiltProgram and
 * HeadlessGame build the argument list, whose first entry is the program path. Run starts the
 * child and waits for it. Process has a Windows form that holds a process handle and a POSIX form
 * that holds a pid. Each object runs one child at a time: Wait reaps the child and gives its exit
 * code, and the destructor kills a child that is still running.
 */
#include "support/process.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/os/os.h"
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawn so that the child inherits the test's environment.
extern char** environ;
#endif

namespace zqtest {

std::string BuiltProgram(const std::string& name) {
#ifdef _WIN32
    return std::string(ZQ_BIN_DIR) + "/" + name + ".exe";
#else
    return std::string(ZQ_BIN_DIR) + "/" + name;
#endif
}

std::vector<std::string> HeadlessGame(const std::string& dataDir, const std::string& saveDir) {
    // The same fixed clock as StartHeadless, so seeded draws in the child repeat as they do
    // in-process.
    return {BuiltProgram("zentoquest"),
            "--headless",
            "--clock",
            "1700000000",
            "--data-dir",
            dataDir,
            "--save-dir",
            saveDir};
}

int Run(const std::vector<std::string>& args, const std::string& outFile, const std::string& errFile) {
    Process p;
    if (!p.Start(args, outFile, errFile)) return -1;
    // -1 also comes from a failed start, so callers cannot tell the two apart.
    return p.Wait();
}

#ifdef _WIN32

namespace {

// UTF-8 to the wide characters Windows takes, as the game's paths convert.
std::wstring Wide(const std::string& s) { return zq_os::NativePath(s).wstring(); }

// One argument quoted so that the C runtime's command-line parser gives it
// back unchanged: backslashes count only in front of a quote.
void AppendQuoted(const std::wstring& arg, std::wstring* line) {
    // Arguments are joined by one space. An argument with no whitespace or quote goes in bare,
    // while an empty one must be quoted as "" or the parser would drop it.
    if (!line->empty()) *line += L' ';
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        *line += arg;
        return;
    }
    *line += L'"';
    // Backslashes are held back until the next character. Before a quote they are doubled plus
    // one, so a\"b becomes "a\\\"b"; anywhere else they stay as they are.
    size_t backslashes = 0;
    for (wchar_t ch : arg) {
        if (ch == L'\\') {
            ++backslashes;
            continue;
        }
        line->append(ch == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        *line += ch;
    }
    line->append(backslashes * 2, L'\\');
    *line += L'"';
}

HANDLE OpenOutput(const std::string& path) {
    // Inheritable, because CreateProcessW below is told to pass inherited handles to the child.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(path.empty() ? L"NUL" : Wide(path).c_str(), GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

Process::~Process() {
    if (!handle_) return;
    // A zero-timeout wait shows whether the child still runs. If it does, it is terminated and
    // waited for before its handle is closed.
    if (WaitForSingleObject(handle_, 0) == WAIT_TIMEOUT) {
        TerminateProcess(handle_, kTerminated);
        WaitForSingleObject(handle_, INFINITE);
    }
    CloseHandle(handle_);
}

bool Process::Start(const std::vector<std::string>& args, const std::string& outFile,
                    const std::string& errFile) {
    // Only one child per object: a second Start while a handle is held fails.
    if (handle_ || args.empty()) return false;
    std::wstring line;
    for (const std::string& a : args) AppendQuoted(Wide(a), &line);
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE out = OpenOutput(outFile);
    HANDLE err = OpenOutput(errFile);
    bool ok = in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE;
    if (ok) {
        STARTUPINFOW si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = in;
        si.hStdOutput = out;
        si.hStdError = err;
        PROCESS_INFORMATION pi{};
        // The command line is passed as a writable buffer, as CreateProcessW requires. The program
        // path is given separately, so no search path is used.
        ok = CreateProcessW(Wide(args[0]).c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                            &si, &pi);
        if (ok) {
            CloseHandle(pi.hThread);
            handle_ = pi.hProcess;
        }
    }
    // The parent's copies are closed whether or not the start worked; the child keeps the copies
    // it inherited.
    for (HANDLE h : {in, out, err})
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    return ok;
}

int Process::Wait() {
    if (!handle_) return -1;
    DWORD code = 0;
    WaitForSingleObject(handle_, INFINITE);
    // The handle is closed and cleared even when the exit code cannot be read, so the object can
    // Start again.
    const bool got = GetExitCodeProcess(handle_, &code);
    CloseHandle(handle_);
    handle_ = nullptr;
    return got ? static_cast<int>(code) : -1;
}

// Does not reap the child; Wait is still needed, and it sees kTerminated as the exit code.
bool Process::Terminate() { return handle_ && TerminateProcess(handle_, kTerminated); }

bool Process::started() const { return handle_ != nullptr; }

#else

Process::~Process() {
    // Wait sets pid_ to -1, so only a child that was never waited for is killed and reaped here.
    if (pid_ > 0 && kill(pid_, SIGKILL) == 0) waitpid(pid_, nullptr, 0);
}

bool Process::Start(const std::vector<std::string>& args, const std::string& outFile,
                    const std::string& errFile) {
    if (pid_ > 0 || args.empty()) return false;
    std::vector<char*> argv;
    // posix_spawn takes non-const char pointers; the strings belong to args, which outlives the
    // call.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These actions run in the child before exec: fd 0 reads /dev/null, and fds 1 and 2 are
    // created or truncated with mode 0644.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.empty() ? "/dev/null" : outFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.empty() ? "/dev/null" : errFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    // posix_spawn returns an error number rather than -1, so pid is reset by hand on failure.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    pid_ = pid;
    return pid_ > 0;
}

int Process::Wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    const pid_t got = waitpid(pid_, &status, 0);
    pid_ = -1;
    if (got <= 0) return -1;
    // Death by a signal maps to 128 plus the signal number, as shells report it: SIGKILL gives 137
    // and SIGTERM gives 143.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// SIGTERM lets the child handle it; the child still has to be reaped by Wait or the destructor.
bool Process::Terminate() { return pid_ > 0 && kill(pid_, SIGTERM) == 0; }

bool Process::started() const { return pid_ > 0; }

#endif

}  // namespace zqtest
