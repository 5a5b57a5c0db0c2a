// Plays the real game headless in the test process: the start sequence on a
// data directory, then frame by frame with the backend's virtual clock, and
// keys given whenever the game asks for one.
#pragma once

#include <string>

namespace zqtest {

// A new folder in the system's temporary folder, named PREFIX-XXXXXX (no
// trailing '/'); removed with everything in it when the test program ends.
std::string NewTempFolder(const std::string& prefix);

// A fresh copy of the example world (KT.DAT, QZ.DAT, pictures) in a new
// temporary directory, with a trailing '/'; removed when the test program ends.
std::string CopyExampleData();

class GameDriver {
 public:
    // Starts the game on dir as a fresh program start would; false (with the
    // start-up error in error()) when it cannot start.
    bool Start(const std::string& dir);
    // Runs one frame tick (and any answer-clock events due before it).
    void Tick();
    void Ticks(int n);
    // Runs frames until the current scene waits for a key (at most `limit`),
    // then gives it the key and runs one more frame. False if nobody asked.
    bool Press(int key, int limit = 2000);
    // Runs frames until the scene is `scene` (at most `limit`).
    bool RunUntilScene(int scene, int limit = 5000);
    const std::string& error() const { return error_; }

 private:
    std::string error_;
};

}  // namespace zqtest
