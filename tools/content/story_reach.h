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
    // Field flags set where the hero uses a key item: all that held where
    // the item was given holds there too. (Flags from chestItemFlags hold
    // all that the chest's cell needs.)
    struct ItemUse {
        int flag, item;
    };
    std::vector<ItemUse> itemUses;
    // After this event the world only goes on while the hero holds this item,
    // which then never leaves the bag.
    int endingEvent = 99;
    int ticketItem = 31;
    // The flag the last fight sets: the world after it is the world of the
    // closing words.
    int endingFlag = 49;
    // Script 0 shows this page by itself after a lost fight, then gets back
    // the progress it had.
    int revivalProgress = 60;

    // Gear. A weapon (32..47) or armour (48..55) is worn the moment it is
    // received, in place of the one worn. gearBonus[n] is what item n adds
    // when worn; left empty, nothing about gear is checked.
    std::vector<int> gearBonus;
    // Chest k (the cell code 'a' + k) holds chestItems[k].
    std::vector<int> chestItems;
    // Items that set a flag when they come out of a chest.
    struct ItemFlag {
        int item, flag;
    };
    std::vector<ItemFlag> chestItemFlags;
    // Items the monsters drop, at any time.
    std::vector<int> dropItems;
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

// Where a fan question's answer is told, and whether a player can count on
// hearing it there. A talk page is fair when it shows before `lateFlag` is
// set on some route that leaves every optional deed undone, and when from
// every state a route can reach before `endFlag` it can still be shown
// without doing an optional deed that route left undone (so it is neither
// once-only nor closed by the story moving on). The opening, which every
// game shows, is fair too. A step-on page (a sign, a counter) is fair when
// its cell can be stood on both in the early world and with every passage
// open.
struct FanRules {
    std::vector<int> optionalFlags;  // fights and deeds a route may leave out
    int lateFlag = 43;
    int endFlag = 49;
    std::vector<int> fieldItems;  // key items that chests hold
    std::vector<int> usedItems;   // key items the field uses up
};
struct FanPlace {
    int script = 0;
    int32_t label = 0;
};
// One line per place: empty when fair, else why not.
std::vector<std::string> JudgeFanPlaces(const StoryWorld& world, const FanRules& rules,
                                        const std::vector<FanPlace>& places);
// The Shift-JIS characters a page shows (item names filled in, the hero's
// name and full-width spaces left out); empty for a condition page or one
// that does not exist.
std::string PageWords(const uint8_t* scripts, int script, int32_t label,
                      const std::vector<std::string>& itemNames);

// A source of gear that some order of play reaches while the hero may wear a
// stronger item of the same kind from another source, which it would then
// replace for good. A source is "chest q", "script 28 page 4" or "drop".
struct GearLoss {
    std::string weaker;
    int weakerItem = 0;
    std::string stronger;
    int strongerItem = 0;
};
std::vector<GearLoss> FindGearLosses(const StoryWorld& world);
// "chest q item 33 after chest y item 47", one a line.
std::string GearLossesText(const std::vector<GearLoss>& losses);

// What each person says once the ending's flag is set, from every progress
// the script can hold by then. A page is a closing page when every order of
// play that shows it has the ending's flag set. Every person still there
// must come to one: a script fails when some progress it may hold at the
// ending leads, talk after talk, only to pages written for the world
// before. A script nobody can reach after the ending shows nothing.
struct ClosingWords {
    int script = 0;
    std::vector<int32_t> closing;  // closing pages shown after the ending
    std::vector<int32_t> before;   // pages written for before that still show after it
    std::vector<int32_t> stuck;    // progress values that never lead to a closing page
};
std::vector<ClosingWords> FindClosingWords(const StoryWorld& world);
// "script 19 from progress 12 never reaches its closing words", one a line.
std::string ClosingFaultsText(const std::vector<ClosingWords>& words);
