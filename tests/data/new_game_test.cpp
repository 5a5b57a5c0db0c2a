// New games, taking a save slot, and the event flags.
#include "data/new_game.h"

#include <gtest/gtest.h>

#include <cstring>

#include "app/game_state.h"
#include "data/files/sjis.h"
#include "data/random.h"
#include "platform/form.h"
#include "support/headless.h"

namespace {

// Three distinct fill colours, so the test can tell which hero's source image was copied into the
// sprite.
constexpr TColor kSpriteColour[3] = {0x0000FF, 0x00FF00, 0xFF0000};

// Fixture that paints the three hero source images and fills the status record with junk before
// each NewGame.
class NewGameTest : public ::testing::Test {
 protected:
    // Called again for each hero in a loop, so each NewGame starts from the same leftovers.
    void SetUp() override {
        zqtest::StartHeadless();
        TImage* sprites[3] = {&Form1->Image50, &Form1->Image51, &Form1->Image52};
        for (int n = 0; n < 3; ++n) {
            sprites[n]->Canvas.brushColor = kSpriteColour[n];
            sprites[n]->Canvas.FillRect({0, 0, 32, 32});
            sprites[n]->Canvas.brushColor = clWhite;
            // Pixel (3,5) is off both centre lines, so a copy flipped either way would put the
            // white pixel somewhere else.
            sprites[n]->Canvas.FillRect({3, 5, 4, 6});  // one pixel that shows a flipped copy
        }
        // A record full of leftovers shows which fields a new game sets.
        std::memset(&G.myStatus, 0xAB, sizeof G.myStatus);
        G.zoneNo = 4;
        G.ringActive = 1;
    }
    // The sprite that NewGame fills from the chosen hero's source image.
    const Picture& Sprite() { return Form1->Image3.Picture; }
};

TEST_F(NewGameTest, EachHeroStartsFromTheTable) {
    struct Expect {
        int16_t hp, mp, attack, defence;
    };
    // hp, mp, attack and defence for heroes 0 to 2. Hero 2 starts with no mp, and both hp and mp
    // start full.
    const Expect table[3] = {{16, 5, 8, 4}, {13, 10, 6, 3}, {24, 0, 12, 6}};
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE("hero " + std::to_string(n));
        SetUp();
        NewGame(n);
        const MY_STATUS_ST& s = G.myStatus;
        EXPECT_EQ(s.level, 1);
        EXPECT_EQ(s.hero, n);
        EXPECT_EQ(s.quizMode, 0);
        EXPECT_EQ(s.hp, table[n].hp);
        EXPECT_EQ(s.maxHp, table[n].hp);
        EXPECT_EQ(s.mp, table[n].mp);
        EXPECT_EQ(s.maxMp, table[n].mp);
        EXPECT_EQ(s.attack, table[n].attack);
        EXPECT_EQ(s.defence, table[n].defence);
        EXPECT_EQ(s.exp, 0);
        EXPECT_EQ(s.zeroedOnDefeat, 0);
        EXPECT_EQ(s.questionsAsked, 0);
        EXPECT_EQ(s.questionsRight, 0);
        EXPECT_EQ(s.steps, 0);
        for (int32_t c : s.itemCount) EXPECT_EQ(c, 0);
        for (int32_t k : s.keyItems) EXPECT_EQ(k, 0);
        for (uint8_t f : s.eventFlags) EXPECT_EQ(f, 0);
        for (uint8_t c : s.chestOpened) EXPECT_EQ(c, 0);
        for (int16_t p : s.scriptProgress) EXPECT_EQ(p, 0);
        // Four full-width dashes take two Shift-JIS bytes each, which gives the 8 bytes checked
        // below.
        EXPECT_STREQ(s.weaponName, SJ("－－－－"));
        EXPECT_STREQ(s.armourName, SJ("－－－－"));
        EXPECT_EQ(std::strlen(s.weaponName), 8u);
        EXPECT_STREQ(s.placeName, SJ("ロゼレア城"));
        // Fields a new game does not name keep what they held.
        EXPECT_EQ(s.savedZone, static_cast<int32_t>(0xABABABAB));
        EXPECT_EQ(G.mapNo, 2);
        EXPECT_EQ(G.heroX, 54);
        EXPECT_EQ(G.heroY, 55);
        EXPECT_EQ(G.zoneNo, 0);
        EXPECT_EQ(G.ringActive, 0);
        // The encounter count is Rand() % 18 + 28, so it lies in 28 to 45.
        EXPECT_GE(G.encounterCount, 28);
        EXPECT_LE(G.encounterCount, 45);
        // Asserted first so the 32x32 pixel loop below stays inside the sprite.
        ASSERT_GE(Sprite().width, 32);
        const Picture& source = (n == 0 ? Form1->Image50 : n == 1 ? Form1->Image51 : Form1->Image52).Picture;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) ASSERT_EQ(Sprite().Get(x, y), source.Get(x, y)) << x << "," << y;
        }
    }
}

// NewGame(4) copies saveSlots[1] whole, but moves the hero to the starting place and leaves the
// sprite that hero 1 set.
TEST_F(NewGameTest, Slot4TakesSlot1AtTheStartingPlaceAndLeavesTheSprite) {
    NewGame(1);
    const PixelVector sprite = Sprite().pixels;
    MY_STATUS_ST slot;
    // The 0x5C fill makes every byte of the slot distinct from the 0xAB leftovers, so the memcmp
    // below shows the slot was copied in full.
    std::memset(&slot, 0x5C, sizeof slot);
    slot.level = 7;
    // The saved map 0 at (10,11) is ignored: the hero still appears on map 2 at (54,55).
    slot.savedMap = 0;
    slot.savedX = 10;
    slot.savedY = 11;
    std::strcpy(slot.placeName, "somewhere");
    G.saveSlots[1] = slot;
    G.mapNo = 0;
    NewGame(4);
    EXPECT_EQ(std::memcmp(&G.myStatus, &slot, sizeof slot), 0);
    EXPECT_EQ(G.mapNo, 2);
    EXPECT_EQ(G.heroX, 54);
    EXPECT_EQ(G.heroY, 55);
    EXPECT_EQ(Sprite().pixels, sprite);
}

// Hero or slot numbers -1, 6 and 1000 change nothing: the compare covers offsetof(MY_STATUS_ST,
// placeName) bytes starting at level.
TEST_F(NewGameTest, NoSuchHeroOrSlotLeavesTheRecord) {
    for (int n : {-1, 6, 1000}) {
        SetUp();
        const MY_STATUS_ST before = G.myStatus;
        NewGame(n);
        EXPECT_EQ(std::memcmp(&G.myStatus.level, &before.level, offsetof(MY_STATUS_ST, placeName)), 0) << n;
    }
}

// NewGame seeds the generator from NowSeconds, so the Rand calls in between do not matter within
// the same second.
TEST_F(NewGameTest, TwoNewGamesInTheSameSecondDrawTheSameEncounterCount) {
    NewGame(0);
    const int32_t first = G.encounterCount;
    for (int i = 0; i < 5; ++i) Rand();
    NewGame(2);
    EXPECT_EQ(G.encounterCount, first);
    // Re-seeding with the same second reproduces the first draw through the same formula.
    SeedRandom(static_cast<uint32_t>(NowSeconds()));
    EXPECT_EQ(first, Rand() % 18 + 28);
}

// Flag n is bit n % 8 of eventFlags[n / 8]: flag 9 is 0x02 in byte 1, and flag 127 is 0x80 in byte
// 15. A value of 1 sets the flag; 2 and 0 each clear a flag that was set here.
TEST_F(NewGameTest, FlagsLiveInTheirBitAndOnlyOneSets) {
    NewGame(0);
    SetFlag(9, 1);
    EXPECT_EQ(G.myStatus.eventFlags[1], 0x02);
    EXPECT_EQ(TestFlag(9), 1);
    EXPECT_EQ(TestFlag(8), 0);
    SetFlag(9, 2);
    EXPECT_EQ(TestFlag(9), 0);
    SetFlag(127, 1);
    EXPECT_EQ(G.myStatus.eventFlags[15], 0x80);
    SetFlag(9, 1);
    SetFlag(9, 0);
    EXPECT_EQ(TestFlag(9), 0);
    EXPECT_EQ(TestFlag(127), 1);

    // Only setting a flag repaints the map: with the lake flag already set
    // behind the game's back, a repaint would open a blocked lake cell.
    G.gameData.map[0][21][40] = 0x85;
    // Bit 0 of byte 0 is set directly, so this flag is on without any call to SetFlag.
    G.myStatus.eventFlags[0] |= 1;
    SetFlag(9, 2);
    SetFlag(9, 0);
    EXPECT_EQ(G.gameData.map[0][21][40], 0x85);
    SetFlag(9, 1);
    // Setting flag 9 repaints the map, and the already-set lake flag clears the top bit of the
    // cell: 0x85 becomes 0x05.
    EXPECT_EQ(G.gameData.map[0][21][40], 0x05);

    // Numbers outside 0..127 touch nothing around the flags.
    const MY_STATUS_ST before = G.myStatus;
    SetFlag(128, 1);
    SetFlag(-1, 1);
    SetFlag(1000000, 0);
    EXPECT_EQ(std::memcmp(&G.myStatus, &before, sizeof before), 0);
    EXPECT_EQ(TestFlag(128), 0);
    EXPECT_EQ(TestFlag(-8), 0);
}

}  // namespace
