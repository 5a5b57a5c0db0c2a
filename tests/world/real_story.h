// The real world as the story checks see it: the maps, the script block and
// what the game itself does with them (the cells each flag changes, the flag
// each passage event sets, the chests, the drops and the bonus of worn gear).
#pragma once

#include <memory>
#include <string>

#include "content/story_reach.h"
#include "support/game_driver.h"

namespace zqtest {

class RealStory {
 public:
    // Starts the built real game and reads the world from it; false (with the
    // reason in error()) when it cannot.
    bool Load();
    const StoryWorld& world() const { return world_; }
    const std::string& error() const { return error_; }
    // The words of page `label` of talk script `script` as a player reads
    // them: a line a row, a blank row where the window waits, the hero's name
    // as 〈勇者〉 and item names as the game shows them.
    std::string PageText(int script, int32_t label) const;

 private:
    GameDriver game_;
    StoryWorld world_;
    std::unique_ptr<uint8_t[]> map_;
    std::string error_;
};

}  // namespace zqtest
