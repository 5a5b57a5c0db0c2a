// Which pages of the talk scripts some story state can show. A page is dead
// when no order of play reaches it: its condition can never hold there, the
// person who says it stands where nobody can reach, or the page comes after
// the one whose map change turned that person's cell into floor.
//
// The story state is followed as facts: flags that are surely set (a flag
// is never cleared by the world once set) and, within one talk, the flags
// and items the page search found clear. A flag implies what was surely
// true wherever it gets set, so a person standing behind a passage that
// only opens late already knows what opened it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct StoryWorld {
    // The cells of the three maps as a new game has them: [map][x][y], bit 7
    // blocked, the low 7 bits the cell code.
    const uint8_t (*map)[64][64] = nullptr;
    // The script block: 64 areas of 32768 bytes.
    const uint8_t* scripts = nullptr;
    int startMap = 2, startX = 54, startY = 55;

    // What a set flag writes into the map cells.
    struct CellChange {
        int flag, map, x, y;
        uint8_t value;
    };
    std::vector<CellChange> changes;
    // The map events a page can order, with the flag each one sets.
    struct EventFlag {
        int event, flag;
    };
    std::vector<EventFlag> eventFlags;
    // Flags the field sets by itself (used items, chests): nothing is known
    // about the story where they get set.
    std::vector<int> fieldFlags;
    // After this event the world only goes on while the hero holds this item,
    // which then never leaves the bag.
    int endingEvent = 99;
    int ticketItem = 31;
};

struct DeadPage {
    int script = 0;
    int32_t label = 0;
};

std::vector<DeadPage> FindDeadPages(const StoryWorld& world);

// Pages that give an item without saying so: after every item instruction
// that gives, the page must name the hero and then, before the next wait,
// that item ("[hero]は[item]を　受け取った！"). Any script of the block.
struct SilentGift {
    int script = 0;
    int32_t label = 0;
    int item = 0;
};
std::vector<SilentGift> FindSilentGifts(const uint8_t* scripts);
// "script 8 page 43 item 8", one a line.
std::string SilentGiftsText(const std::vector<SilentGift>& gifts);
// "script 17 page 10", one a line.
std::string DeadPagesText(const std::vector<DeadPage>& pages);
