// The map view, the world changes stamped into the map pictures, the status
// window's colour rules and the sound operations.
#include "present/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/game_state.h"
#include "data/new_game.h"
#include "field/map_drawing.h"
#include "menu/status_window.h"
#include "platform/backend.h"
#include "platform/form.h"
#include "present/sound.h"
#include "support/headless.h"

namespace {

// Fills each map picture with a colour that encodes the pixel's position, so
// a copy shows where it came from.
void PaintMapPictures() {
    TImage* maps[] = {&Form1->Image100, &Form1->Image101, &Form1->Image102};
    for (TImage* m : maps) {
        Picture& p = m->Picture;
        // The colour is (x << 12) | y, so for pictures under 4096 pixels high each pixel of one
        // picture gets its own colour; for example (768, 816) becomes 768 * 4096 + 816.
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) p.Set(x, y, static_cast<uint32_t>((x << 12) | y) & 0xFFFFFF);
    }
    // Six distinct patch tiles.
    Picture& strip = Form1->Image99.Picture;
    // Tile t covers x 16t to 16t + 15 and is filled with 0x111111 * (t + 1), so tile 0 reads
    // 0x111111 and tile 5 reads 0x666666; the tests below tell which tile was stamped from these
    // colours.
    for (int t = 0; t < 6; ++t)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) strip.Set(16 * t + x, y, 0x111111u * static_cast<uint32_t>(t + 1));
}

// Map numbers 0 to 2 pick Image100 to Image102, the same order PaintMapPictures uses.
uint32_t MapPixel(int map, int x, int y) {
    TImage* maps[] = {&Form1->Image100, &Form1->Image101, &Form1->Image102};
    return maps[map]->Picture.Get(x, y);
}

// With the hero at tile (54, 55) the view starts at 54 * 16 - 96 = 768 and 55 * 16 - 64 = 816;
// screen pixels (0, 0) and (1, 1) both show map pixel (768, 816), and screen (415, 287) shows (768
// + 415 / 2, 816 + 287 / 2) = (975, 959), so map 2 is drawn at twice its size.
TEST(PresentMap, DoublesTheViewOfTheHeroOnMap2) {
    zqtest::StartHeadless();
    PaintMapPictures();
    G.mapNo = 2;
    G.heroX = 54;
    G.heroY = 55;
    G.viewX = G.heroX * 16 - 96;
    G.viewY = G.heroY * 16 - 64;
    EXPECT_EQ(G.viewX, 768);
    EXPECT_EQ(G.viewY, 816);
    PresentMap();
    const Picture& screen = Form1->Image4.Picture;
    EXPECT_EQ(screen.Get(0, 0), MapPixel(2, 768, 816));
    EXPECT_EQ(screen.Get(1, 1), MapPixel(2, 768, 816));
    EXPECT_EQ(screen.Get(415, 287), MapPixel(2, 975, 959));
    EXPECT_TRUE(Form1->Image3.Visible);
}

// On map 1 with the view at (200, 300), screen (32, 32) shows map pixel (216, 316) at single size;
// the sampled pixels at (31, 31), x 384 and y 256 keep the fill, so the drawing starts at 32 and
// ends before those borders.
TEST(PresentMap, LeavesTheRingOfTheDungeonViewAndTheMessageWindow) {
    zqtest::StartHeadless();
    PaintMapPictures();
    G.mapNo = 1;
    G.viewX = 200;
    G.viewY = 300;
    // RGBColor(16, 16, 96) reads back as 0x101060, the blue compared below.
    Form1->Image4.Canvas.brushColor = RGBColor(16, 16, 96);
    Form1->Image4.Canvas.FillRect({0, 0, 576, 384});
    PresentMap();
    const Picture& screen = Form1->Image4.Picture;
    uint32_t blue = 0x101060;
    EXPECT_EQ(screen.Get(31, 31), blue);
    EXPECT_EQ(screen.Get(384, 100), blue);
    EXPECT_EQ(screen.Get(100, 256), blue);
    EXPECT_EQ(screen.Get(32, 32), MapPixel(1, 216, 316));
    EXPECT_EQ(screen.Get(200, 300), blue);  // message window untouched
}

// With the view at x -32 on doubled map 0, screen x 64 maps to -32 + 64 / 2 = 0, the first map
// column; screen (10, 10) falls to the left of the picture and reads black.
TEST(PresentMap, ShowsBlackOutsideTheMapPicture) {
    zqtest::StartHeadless();
    PaintMapPictures();
    G.mapNo = 0;
    G.viewX = -32;
    G.viewY = 0;
    PresentMap();
    EXPECT_EQ(Form1->Image4.Picture.Get(10, 10), 0u);
    EXPECT_EQ(Form1->Image4.Picture.Get(64, 0), MapPixel(0, 0, 0));
}

// The map is indexed [x][y] and a cell covers 16 pixels, so cell [10][10] is pixel (160, 160); map
// 0 gets tile 0 and map 1 gets tile 1, and a cell whose letter has the top bit set is skipped.
TEST(MapChanges, AnOpenedChestIsStampedOnEveryMapWhereItsLetterLies) {
    zqtest::StartHeadless();
    PaintMapPictures();
    G.gameData.map[0][10][10] = 'c';
    G.gameData.map[1][20][30] = 'c';
    G.gameData.map[2][5][6] = 'c' | 0x80;  // blocked: never stamped
    G.myStatus.chestOpened['c' - 'a'] = 1;
    RepaintMapChanges(0);
    EXPECT_EQ(MapPixel(0, 160, 160), 0x111111u);  // tile 0 on map 0
    EXPECT_EQ(MapPixel(1, 320, 480), 0x222222u);  // tile 1 on map 1
    EXPECT_NE(MapPixel(2, 80, 96), 0x333333u);
    // The same call also leaves the encounter count between 22 and 39.
    EXPECT_GE(G.encounterCount, 22);
    EXPECT_LE(G.encounterCount, 39);
}

// Between them the three flags clear the top bit of the eight cells around (22, 41) and paint tile
// 3 there, leave the figure cell's value alone but paint tile 5, and turn the door cell into 4
// with tile 4.
TEST(MapChanges, FlagsOpenCellsAndLeaveTheLakeCentreAndTheFigureCell) {
    zqtest::StartHeadless();
    PaintMapPictures();
    for (int x = 21; x <= 23; ++x)
        for (int y = 40; y <= 42; ++y) G.gameData.map[0][x][y] = 0x80 | 1;
    G.gameData.map[1][50][52] = 0x80 | 6;
    G.gameData.map[1][12][57] = 0x80;
    SetFlag(0, 1);
    SetFlag(8, 1);
    SetFlag(3, 1);
    EXPECT_EQ(G.gameData.map[0][21][40], 1);
    EXPECT_EQ(G.gameData.map[0][23][42], 1);
    EXPECT_EQ(G.gameData.map[0][22][41], 0x81);  // the centre stays as it is
    EXPECT_EQ(MapPixel(0, 21 * 16, 40 * 16), 0x444444u);
    EXPECT_NE(MapPixel(0, 22 * 16, 41 * 16), 0x444444u);
    EXPECT_EQ(G.gameData.map[1][50][52], 0x86);  // the figure changes the picture only
    EXPECT_EQ(MapPixel(1, 50 * 16, 52 * 16), 0x666666u);
    EXPECT_EQ(G.gameData.map[1][12][57], 4);  // the door is floor now
    EXPECT_EQ(MapPixel(1, 12 * 16, 57 * 16), 0x555555u);
}

// Sampled inside the status window's frame, whose colour the tests below check.
uint32_t StatusFrameColour() { return Form1->Image4.Picture.Get(420, 10); }

// With maxHp 16 the cases sit on each side of every colour change: white down to 6, yellow from 5
// to 3, pink at 2 and 1, red at 0; level 0 turns the frame grey whatever the hit points.
TEST(StatusWindow, ColourFollowsHitPointsAtTheBorders) {
    zqtest::StartHeadless();
    G.myStatus.level = 1;
    G.myStatus.maxHp = 16;
    struct Case {
        int hp;
        uint32_t rgb;
    } cases[] = {{16, 0xFFFFFF}, {6, 0xFFFFFF}, {5, 0xFFFF00}, {3, 0xFFFF00},
                 {2, 0xFF6070},  {1, 0xFF6070}, {0, 0xFF0000}};
    for (const Case& c : cases) {
        G.myStatus.hp = static_cast<int16_t>(c.hp);
        DrawStatusWindow();
        EXPECT_EQ(StatusFrameColour(), c.rgb) << "hp " << c.hp;
    }
    G.myStatus.level = 0;
    DrawStatusWindow();
    EXPECT_EQ(StatusFrameColour(), 0x808080u);
}

// Map 1 gives the blue background, and ringActive draws the blue pixel at (426, 28); map 0 with no
// ring gives black and no blue there.
TEST(StatusWindow, DungeonBackgroundAndRingFrame) {
    zqtest::StartHeadless();
    G.myStatus.level = 3;
    G.myStatus.hp = G.myStatus.maxHp = 10;
    G.mapNo = 1;
    G.ringActive = 1;
    DrawStatusWindow();
    EXPECT_EQ(Form1->Image4.Picture.Get(100, 100), 0x101060u);
    EXPECT_EQ(Form1->Image4.Picture.Get(426, 28), 0x0000FFu);
    G.mapNo = 0;
    G.ringActive = 0;
    DrawStatusWindow();
    EXPECT_EQ(Form1->Image4.Picture.Get(100, 100), 0u);
    EXPECT_NE(Form1->Image4.Picture.Get(426, 28), 0x0000FFu);
}

// True when any line of the media log contains the needle.
bool Logged(const std::string& needle) {
    for (const std::string& line : PlatformLog().mediaLog)
        if (line.find(needle) != std::string::npos) return true;
    return false;
}

TEST(Sound, ASecondEffectWithoutStopIsDropped) {
    zqtest::StartHeadless();
    // With an effect marked as playing, PlaySe opens no file.
    G.sePlaying = 1;  // as after a successful start
    PlaySe(7);
    EXPECT_FALSE(Logged("ng.wav"));
}

TEST(Sound, MusicChoiceFollowsMapZoneAndBattle) {
    zqtest::StartHeadless();
    struct Case {
        int kind, map, zone, battle;
        const char* file;
    } cases[] = {
        {1, 0, 0, 0, "field1.mp3"},    {1, 1, 3, 0, "dungeon1.mp3"}, {1, 2, 0, 0, "field2.mp3"},
        {1, 0, 10, 0, "dungeon2.mp3"}, {3, 0, 0, 0, "battle.mp3"},   {3, 0, 0, 97, "boss1.mp3"},
        {3, 0, 0, 98, "boss1.mp3"},    {3, 0, 0, 99, "boss2.mp3"},   {10, 0, 0, 0, "title.mp3"},
        {11, 0, 0, 0, "ending.mp3"},
    };
    for (const Case& c : cases) {
        PlatformLog().mediaLog.clear();
        // musicPlaying is cleared before each case because, as the last check shows, a tune
        // already marked as playing makes PlayMusic log nothing.
        G.musicPlaying = 0;
        G.mapNo = c.map;
        G.zoneNo = c.zone;
        G.scriptedBattle = c.battle;
        PlayMusic(c.kind);
        EXPECT_TRUE(Logged(c.file)) << c.file;
    }
    PlatformLog().mediaLog.clear();
    G.musicPlaying = 1;
    PlayMusic(1);
    EXPECT_TRUE(PlatformLog().mediaLog.empty());
}

TEST(Sound, SoundOffOpensNothing) {
    zqtest::StartHeadless();
    // With sound off, no call opens a file and both playing flags stay 0.
    G.setting.soundOff = 1;
    PlaySe(6);
    PlayMusic(1);
    StopSe();
    StopMusic();
    KeepMusicLooping();
    EXPECT_TRUE(PlatformLog().mediaLog.empty());
    EXPECT_EQ(G.sePlaying, 0);
    EXPECT_EQ(G.musicPlaying, 0);
}

}  // namespace
