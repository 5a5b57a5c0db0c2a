// The real world as a player meets it: nobody stands where the hero could face
// one person and hear another, every chest gives its item once and then shows
// an open chest on the floor around it, and a keepsake never replaces gear
// that makes the hero stronger.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "app/frame_tick.h"
#include "app/game_state.h"
#include "data/files/sjis.h"
#include "data/new_game.h"
#include "data/save_file.h"
#include "field/map_drawing.h"
#include "platform/font.h"
#include "platform/form.h"
#include "present/screen.h"
#include "support/game_driver.h"
#include "support/headless.h"
#include "world/autopilot.h"

namespace {

const Picture& MapPicture(int m) {
    return m == 0 ? Form1->Image100.Picture : m == 1 ? Form1->Image101.Picture : Form1->Image102.Picture;
}

uint8_t Cell(int m, int x, int y) { return G.gameData.map[m][x][y]; }
bool Open(int m, int x, int y) { return (Cell(m, x, y) & 0x80) == 0; }
bool Talk(uint8_t cell) { return (cell & 0x7f) >= 16 && (cell & 0x7f) <= 47; }
bool Chest(uint8_t cell) { return cell >= 'a' && cell <= 'z'; }
bool Step(uint8_t cell) { return cell >= 'A' && cell <= 'Z'; }

constexpr int kSides[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};

// The colour that covers most of the 16 x 16 block at (px, py): the floor
// of a floor tile. A landmark such as a mountain shows its ground in its corner.
uint32_t Floor(const Picture& pic, int px, int py) {
    std::map<uint32_t, int> count;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) count[pic.Get(px + x, py + y)] += 1;
    auto best = count.begin();
    for (auto it = count.begin(); it != count.end(); ++it)
        if (it->second > best->second) best = it;
    return best->first;
}

class World : public ::testing::Test {
 protected:
    void SetUp() override {
        ASSERT_TRUE(game_.Start(zqtest::CopyRealData())) << game_.error();
        G.setting.soundOff = 1;
        zqtest::Autopilot pilot(game_, 100, 1);
        ASSERT_TRUE(pilot.NewGame(0, 0));
    }

    void StandAt(int m, int x, int y) {
        G.mapNo = m;
        G.heroX = x;
        G.heroY = y;
        G.viewX = x * 16 - 96;
        G.viewY = y * 16 - 64;
        RepaintMapChanges(0);
    }

    // Space on the field, then Space through every page until the field
    // waits for a key again.
    void Examine() {
        game_.Ticks(12);  // the talk cooldown after the last page
        ASSERT_TRUE(game_.Press(VK_SPACE));
        for (int i = 0; i < 5000 && !(G.scene == SCENE_FIELD && G.keyWait == 1); ++i) {
            if (G.keyWait == 1) FormKeyDown(VK_SPACE);
            game_.Tick();
        }
        ASSERT_EQ(G.scene, SCENE_FIELD);
    }

    zqtest::GameDriver game_;
};

// Whichever way the hero faces, the one person next to him is the one who
// answers: no open cell touches two talk targets, and a chest or step-on cell,
// which wins over its neighbours, touches none. Checked before and after every
// map change the story makes.
TEST_F(World, NobodyStandsWhereAnotherAnswers) {
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            for (int flag : {0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 12}) SetFlag(flag, 1);
        }
        for (int m = 0; m < 3; ++m)
            for (int x = 1; x < 63; ++x)
                for (int y = 1; y < 63; ++y) {
                    if (!Open(m, x, y)) continue;
                    std::set<int> people;
                    for (const auto& d : kSides) {
                        const uint8_t n = Cell(m, x + d[0], y + d[1]);
                        if (Talk(n)) people.insert(n & 0x7f);
                    }
                    const uint8_t own = Cell(m, x, y);
                    const size_t allowed = Chest(own) || Step(own) ? 0 : 1;
                    EXPECT_LE(people.size(), allowed) << "map " << m << " cell (" << x << ", " << y << ")"
                                                      << (pass ? " after the map changes" : "");
                }
    }
}

TEST_F(World, EveryChestGivesItsItemOnceAndThenLooksOpenOnItsFloor) {
    std::map<int, int> cellsOfLetter;
    for (int m = 0; m < 3; ++m)
        for (int x = 1; x < 63; ++x)
            for (int y = 1; y < 63; ++y) {
                const uint8_t cell = Cell(m, x, y);
                if (!Chest(cell)) continue;
                cellsOfLetter[cell] += 1;
                SCOPED_TRACE("chest " + std::string(1, static_cast<char>(cell)) + " on map " +
                             std::to_string(m));
                const int k = cell - 'a';
                const int item = G.gameData.chestContents[k];
                ASSERT_GE(item, 1);
                const int countBefore = item <= 3 ? ItemCount(G.myStatus, item) : 0;

                StandAt(m, x, y);
                Examine();

                EXPECT_EQ(G.myStatus.chestOpened[k], 1);
                if (item <= 3) {
                    EXPECT_EQ(ItemCount(G.myStatus, item), std::min(countBefore + 1, 9));
                } else if (item >= 32 && item <= 47) {
                    EXPECT_STREQ(G.myStatus.weaponName, G.gameData.itemName[item]);
                } else if (item >= 48 && item <= 55) {
                    EXPECT_STREQ(G.myStatus.armourName, G.gameData.itemName[item]);
                } else {
                    bool held = false;
                    for (int place : G.myStatus.keyItems) held = held || place == item;
                    EXPECT_TRUE(held);
                }
                // The opened chest is this map's stamp, and the ground it shows
                // is the ground of a cell beside it.
                const Picture& pic = MapPicture(m);
                const Picture& strip = Form1->Image99.Picture;
                for (int py = 0; py < 16; ++py)
                    for (int px = 0; px < 16; ++px)
                        ASSERT_EQ(pic.Get(x * 16 + px, y * 16 + py), strip.Get(m * 16 + px, py));
                const uint32_t stampFloor = strip.Get(m * 16, 0);
                bool matches = false;
                for (const auto& d : kSides) {
                    const int nx = x + d[0], ny = y + d[1];
                    const int px = nx * 16, py = ny * 16;
                    if (Floor(pic, px, py) == stampFloor || pic.Get(px, py) == stampFloor) matches = true;
                }
                EXPECT_TRUE(matches) << "the opened chest's floor differs from every cell beside it";
                // With ZQ_SCREENSHOT_DIR set, the hero steps beside the chest and
                // the field is written there for a person to look at.
                if (const char* dir = std::getenv("ZQ_SCREENSHOT_DIR")) {
                    for (const auto& d : kSides)
                        if (Open(m, x + d[0], y + d[1])) {
                            StandAt(m, x + d[0], y + d[1]);
                            PresentMap();
                            EXPECT_TRUE(zqtest::Screenshot(std::string(dir) + "/map-" + std::to_string(m) +
                                                           "-" + static_cast<char>(cell) + ".png"));
                            break;
                        }
                }
            }
    for (const auto& [letter, cells] : cellsOfLetter)
        EXPECT_EQ(cells, 1) << "chest letter " << static_cast<char>(letter) << " stands in " << cells
                            << " cells";
}

// A keepsake is a weapon or armour that adds nothing. Given before トイカケ
// hands over the rock giant's hoard (flag 86) and before the holy sword is out
// of its hall, it costs nothing; after either, it would replace gear that
// counts, so it stays away.
TEST_F(World, KeepsakesNeverReplaceStrongerGear) {
    struct Case {
        int flag;          // a story flag set before the talks, or -1
        int weaponBefore;  // the weapon worn before the talks, or 0
        bool given;
    };
    const Case cases[] = {{-1, 0, true}, {86, 33, false}, {33, 47, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("flag " + std::to_string(c.flag));
        SetUp();
        if (c.flag >= 0) SetFlag(c.flag, 1);
        if (c.weaponBefore) std::strcpy(G.myStatus.weaponName, G.gameData.itemName[c.weaponBefore]);
        const std::string before = G.myStatus.weaponName;
        // 殿様カゴシマ of 加護島城, from the floor in front of him: his
        // welcome first, his bamboo spear on the next talk.
        StandAt(2, 33, 46);
        Examine();
        EXPECT_EQ(before, G.myStatus.weaponName);
        Examine();
        if (!c.given) {
            EXPECT_EQ(before, G.myStatus.weaponName);
            continue;
        }
        EXPECT_STREQ(G.myStatus.weaponName, G.gameData.itemName[35]);
        // Given once: however often his talk comes round, the spear does not
        // come again.
        std::strcpy(G.myStatus.weaponName, G.gameData.itemName[33]);
        for (int i = 0; i < 6; ++i) Examine();
        EXPECT_STREQ(G.myStatus.weaponName, G.gameData.itemName[33]);
    }
}

// Every weapon and armour shows whole inside the status panel (the line is
// the status window's own), and a save of 1.0.0 that names one by its former,
// longer name gets the name the item has now.
TEST_F(World, GearNamesFitTheStatusWindow) {
    for (int n = 32; n <= 55; ++n) {
        char line[64];
        std::snprintf(line, sizeof line, SJ("武器   %10.15s"), G.gameData.itemName[n]);
        EXPECT_LE(428 + LabelFont(1)->TextWidth(line), 570) << "item " << n;
    }
    for (const RenamedItem& r : kRenamedItems) {
        EXPECT_STREQ(G.gameData.itemName[r.item], SJ(r.now)) << r.item;
        EXPECT_GT(std::strlen(SJ(r.before)), 10u) << r.before;
    }
}

}  // namespace
