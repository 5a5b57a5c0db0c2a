// The event-script interpreter: page selection by progress and conditions,
// typing speed, instructions, and pages of bad data that must still end.
#include "field/event_script.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/frame_tick.h"
#include "app/game_state.h"
#include "app/scene_controller.h"
#include "data/files/sjis.h"
#include "data/new_game.h"
#include "platform/form.h"
#include "support/headless.h"

namespace {

// Builds one page of instructions.
class Page {
 public:
    Page& Op(int32_t code) {
        for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(code >> (8 * i)));
        return *this;
    }
    Page& Long(int32_t code, int a, int b, int c) {
        Op(code);
        bytes_.push_back(static_cast<uint8_t>(a));
        bytes_.push_back(static_cast<uint8_t>(b));
        bytes_.push_back(0);
        bytes_.push_back(0);
        bytes_.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes_.push_back(static_cast<uint8_t>((c >> 8) & 0xFF));
        bytes_.push_back(0);
        bytes_.push_back(0);
        return *this;
    }
    Page& Text(const char* utf8) {
        for (const char* p = SJ(utf8); *p; ++p) bytes_.push_back(static_cast<uint8_t>(*p));
        return *this;
    }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
    std::vector<uint8_t> bytes_;
};

uint8_t* Area(int script) { return G.scriptBlock + 32768 * script; }

void SetLabel(int script, int page, int32_t label) { std::memcpy(Area(script) + 4 * page, &label, 4); }

void SetPage(int script, int page, const Page& p) {
    uint8_t* dst = Area(script) + 512 + 512 * page;
    std::memset(dst, 0, 512);
    if (!p.bytes().empty()) std::memcpy(dst, p.bytes().data(), p.bytes().size());
}

// Every label of a script points nowhere unless set.
void ClearLabels(int script) {
    for (int i = 0; i < 63; ++i) SetLabel(script, i, -1000 - i);
}

class Script : public ::testing::Test {
 protected:
    void SetUp() override {
        zqtest::StartHeadless();
        for (int s = 0; s < 32; ++s) ClearLabels(s);
        G.myStatus.level = 1;
        G.myStatus.maxHp = G.myStatus.hp = 10;
        G.mapNo = 2;
    }
    void Start(int script) {
        G.scriptNo = script;
        ChangeScene(SCENE_SCRIPT, SCENE_FIELD);
        Timer1Timer();  // subStep 0 sets the page up
    }
    // Runs frames until the script scene is left; returns the frames it took.
    int RunToEnd(int limit = 2000) {
        for (int i = 1; i <= limit; ++i) {
            Timer1Timer();
            if (G.scene != SCENE_SCRIPT) return i;
        }
        return -1;
    }
};

TEST_F(Script, EmptyPagesAndConditionsChooseThePage) {
    SetLabel(3, 0, 0);
    SetPage(3, 0, Page());  // empty: progress 0 -> 1
    SetLabel(3, 1, 1);
    SetPage(3, 1, Page().Long(2, 1, 40, 7));  // flag 40 set -> 7
    SetLabel(3, 2, 2);
    SetPage(3, 2, Page().Long(1, 0, 10, 9));  // item 10 missing -> 9
    SetLabel(3, 3, 7);
    SetPage(3, 3, Page().Text("七"));
    SetLabel(3, 4, 9);
    SetPage(3, 4, Page().Text("九"));
    SetLabel(3, 5, 3);
    SetPage(3, 5, Page().Text("三"));

    struct Case {
        bool flag, item;
        int progress;
    } cases[] = {{true, false, 7}, {false, false, 9}, {false, true, 3}};
    for (const Case& c : cases) {
        G.myStatus.scriptProgress[3] = 0;
        if (c.flag)
            SetFlag(40, 1);
        else
            SetFlag(40, 0);
        G.myStatus.keyItems[0] = c.item ? 10 : 0;
        G.scriptNo = 3;
        SelectPage();
        EXPECT_EQ(G.myStatus.scriptProgress[3], c.progress);
    }
}

TEST_F(Script, AStepOnScriptAlwaysShowsPageZeroAndKeepsNoProgress) {
    SetPage(40, 0, Page().Long(3, 0, 0, 5).Text("あ"));
    SetLabel(40, 0, 99);
    Start(40);
    EXPECT_GT(RunToEnd(), 0);
    for (int16_t p : G.myStatus.scriptProgress) EXPECT_EQ(p, 0);
}

TEST_F(Script, TwoFramesACharacterAndNoneForQuietInstructions) {
    SetLabel(1, 0, 0);
    SetPage(1, 0,
            Page().Long(3, 0, 0, 4).Long(6, 0, 1, 0).Long(7, 1, 50, 0).Long(8, 1, 20, 0).Text("あいう"));
    G.frameCount = 0;
    Start(1);
    // Frame 1 is odd and skipped; frames 2, 4 and 6 type one character each,
    // the quiet instructions run in the first of them; frame 8 ends the page.
    int frames = RunToEnd();
    EXPECT_EQ(frames, 8);
    EXPECT_EQ(G.myStatus.scriptProgress[1], 4);
    EXPECT_EQ(TestFlag(50), 1);
    EXPECT_EQ(G.myStatus.keyItems[0], 20);
    EXPECT_EQ(G.scriptColour, 0x00FFFFu);
    EXPECT_EQ(G.eventCooldown, 8);  // set to 9 at the end, one frame has passed
}

TEST_F(Script, ColourIsWhiteAtTheStartOfEveryPage) {
    SetPage(33, 0, Page().Long(6, 0, 2, 0).Text("あ"));
    Start(33);
    RunToEnd();
    EXPECT_EQ(G.scriptColour, 0xFFFF00u);
    Start(33);
    EXPECT_EQ(G.scriptColour, 0xFFFFFFu);
}

TEST_F(Script, TheWaitDropsOtherKeysAndTakesOne) {
    SetPage(34, 0, Page().Op(5).Text("あ"));
    G.frameCount = 0;
    Start(34);
    Timer1Timer();  // odd frame
    Timer1Timer();  // the wait asks for a key
    EXPECT_EQ(G.keyWait, 1);
    FormKeyDown('A');
    Timer1Timer();
    Timer1Timer();
    EXPECT_EQ(G.keyCode, 0);
    EXPECT_EQ(G.scene, SCENE_SCRIPT);
    EXPECT_EQ(G.pageCursor, 0);
    FormKeyDown('1');
    Timer1Timer();
    Timer1Timer();
    EXPECT_EQ(G.pageCursor, 4);
    EXPECT_GT(RunToEnd(), 0);
}

TEST_F(Script, ItemInstructionsFillWearAndTake) {
    std::strcpy(G.gameData.itemName[40], SJ("銀の剣"));
    int32_t full[6] = {4, 5, 6, 7, 12, 13};
    std::memcpy(G.myStatus.keyItems, full, sizeof full);
    SetPage(35, 0, Page().Long(8, 1, 20, 0).Long(8, 0, 21, 0).Long(8, 1, 40, 0).Long(8, 0, 5, 0));
    Start(35);
    RunToEnd();
    EXPECT_EQ(SjisToUtf8(G.myStatus.weaponName), "銀の剣");
    int32_t expect[6] = {4, 0, 6, 7, 12, 13};  // 20 found no room, 21 was not held, 5 was taken
    EXPECT_EQ(std::memcmp(G.myStatus.keyItems, expect, sizeof expect), 0);
}

TEST_F(Script, OrdersTakeEffectWhenThePageEnds) {
    SetPage(36, 0, Page().Long(11, 0, 97, 0).Text("あ"));
    Start(36);
    RunToEnd();
    EXPECT_EQ(G.scene, SCENE_ENCOUNTER);
    EXPECT_EQ(G.scriptedBattle, 97);
    SetPage(37, 0, Page().Long(12, 0, 14, 0));
    Start(37);
    RunToEnd();
    EXPECT_EQ(G.scene, SCENE_EVENT);
    EXPECT_EQ(G.eventNo, 14);
}

TEST_F(Script, TheRevivalPageGivesBackTheOldProgress) {
    SetLabel(0, 0, 60);
    SetPage(0, 0, Page().Text("あ"));
    G.myStatus.scriptProgress[0] = 60;
    G.progressBeforeRevival = 12;
    Start(0);
    RunToEnd();
    EXPECT_EQ(G.myStatus.scriptProgress[0], 12);
}

TEST_F(Script, BadDataEndsWithoutAHang) {
    // No label for the progress.
    G.myStatus.scriptProgress[5] = 2;
    Start(5);
    EXPECT_GT(RunToEnd(10), 0);
    EXPECT_EQ(G.scene, SCENE_FIELD);

    // Conditions that go round in a circle.
    SetLabel(6, 0, 0);
    SetPage(6, 0, Page().Long(2, 0, 3, 1));
    SetLabel(6, 1, 1);
    SetPage(6, 1, Page().Long(2, 0, 3, 0));
    Start(6);
    EXPECT_GT(RunToEnd(10), 0);
    EXPECT_EQ(G.scene, SCENE_FIELD);

    // A page full of text without its end code, and operands out of range.
    Page full;
    full.Long(8, 1, 100, 0).Long(7, 1, -3, 0).Long(10, 0, 90, 0);
    while (full.bytes().size() < 512) full.Text("あ");
    SetPage(38, 0, full);
    std::memset(Area(39), 0x88, 32768);  // the next script's bytes right behind it
    Start(38);
    EXPECT_GT(RunToEnd(), 0);
    for (int32_t item : G.myStatus.keyItems) EXPECT_EQ(item, 0);
}

}  // namespace
