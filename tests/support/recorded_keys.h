// Plays the game in the test process and writes down every key with the tick
// it came before, so that the real program can be driven through the same
// game by a replay file (both run on the same virtual clock).
#pragma once

#include <string>

#include "app/frame_tick.h"
#include "app/game_state.h"
#include "platform/backend.h"
#include "platform/form.h"
#include "support/game_driver.h"

namespace zqtest {

class RecordedKeys {
 public:
    explicit RecordedKeys(GameDriver* game) : game_(game) {}
    // As GameDriver::Press, and the key goes into the replay.
    bool Press(int key, int limit = 2000) {
        for (int i = 0; i < limit && !Form1->closed; ++i) {
            if (G.keyWait == 1) {
                InputEvent e;
                e.tick = Platform().Ticks();
                e.key = key;
                replay_ += FormatInputEvent(e) + "\n";
                FormKeyDown(key);
                game_->Tick();
                return true;
            }
            game_->Tick();
        }
        return false;
    }
    const std::string& replay() const { return replay_; }

 private:
    GameDriver* game_;
    std::string replay_;
};

}  // namespace zqtest
