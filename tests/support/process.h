// Starting the game's own programs from a test, the same way on Linux and on
// Windows: the arguments as a list (no shell, no quoting), standard output
// and error into files, and the exit code back.
#pragma once

#include <string>
#include <vector>

namespace zqtest {

// The path of one of the built programs ("zentoquest"), with the .exe a
// Windows build gives it.
std::string BuiltProgram(const std::string& name);

// The game headless on the tests' fixed clock, with its data and save
// folders; the caller adds the rest.
std::vector<std::string> HeadlessGame(const std::string& dataDir, const std::string& saveDir);

// What the tests give as "throw it away" for an output file.
inline const std::string kNoOutput;

class Process {
 public:
    Process() = default;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    // A process still running when this goes is killed and waited for.
    ~Process();

    // Starts args[0] with the rest as its arguments; its standard output and
    // error go to the files named (created afresh), or nowhere for kNoOutput.
    bool Start(const std::vector<std::string>& args, const std::string& outFile, const std::string& errFile);
    // Waits for the end: the exit code, 128 + the signal for a process ended
    // by one, -1 when nothing runs.
    int Wait();
    // Ends the process from outside as SIGTERM does; on Windows, where there
    // is no such signal, it is stopped with the same exit code 128 + 15.
    bool Terminate();
    bool started() const;

 private:
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int pid_ = -1;
#endif
};

// Start and wait: the exit code, or -1 when the program could not start.
int Run(const std::vector<std::string>& args, const std::string& outFile = kNoOutput,
        const std::string& errFile = kNoOutput);

// The exit code of a process ended by Terminate().
constexpr int kTerminated = 128 + 15;

}  // namespace zqtest
