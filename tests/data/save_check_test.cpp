// The check a save brought into the web page goes through: the file must be
// a whole save whose filled slots the game can continue.
#include "data/save_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/files/save_image.h"
#include "data/files/sjis.h"

namespace {

// Builds a zeroed status record with the given level, hero, saved map and position. The place name
// is copied at most one byte short of its field, so it stays terminated.
MY_STATUS_ST Slot(int level, int hero, int map, int x, int y) {
    MY_STATUS_ST s{};
    s.level = static_cast<int16_t>(level);
    s.hero = static_cast<int16_t>(hero);
    s.savedMap = map;
    s.savedX = x;
    s.savedY = y;
    std::strncpy(s.placeName, SJ("ロゼレア平原"), sizeof s.placeName - 1);
    return s;
}

// A whole save image whose first slot is given, with two empty slots after it and default
// settings.
std::vector<uint8_t> File(const MY_STATUS_ST& first) {
    MY_STATUS_ST slots[kSaveSlotCount] = {first, {}, {}};
    return SaveImageWithAll({}, slots, SETTING_ST{});
}

TEST(SaveCheck, AGoodSaveShowsEachSlot) {
    std::vector<SaveSlotView> slots;
    std::string reason;
    ASSERT_TRUE(CheckSaveFile(File(Slot(12, 2, 1, 30, 40)), &slots, &reason)) << reason;
    // The check always returns three slot views, one per slot, whether or not a slot is used.
    ASSERT_EQ(slots.size(), 3u);
    EXPECT_TRUE(slots[0].used);
    EXPECT_EQ(slots[0].level, 12);
    EXPECT_EQ(slots[0].heroName, "もみじさん");
    EXPECT_EQ(slots[0].place, "ロゼレア平原");
    EXPECT_EQ(slots[0].map, 1);
    EXPECT_FALSE(slots[1].used);
    // In the JSON form a used slot lists its hero, level, place and position, while an empty slot
    // carries only "used":false.
    EXPECT_EQ(CheckSaveFileJson(File(Slot(12, 2, 1, 30, 40))),
              "{\"ok\":true,\"slots\":[{\"used\":true,\"hero\":\"もみじさん\",\"level\":12,"
              "\"place\":\"ロゼレア平原\",\"map\":1,\"x\":30,\"y\":40},{\"used\":false},{\"used\":false}]}");
    // A fresh save (three empty slots) is a save too.
    EXPECT_TRUE(CheckSaveFile(std::vector<uint8_t>(kSaveFileSize, 0), &slots, &reason));
}

TEST(SaveCheck, ABrokenFileIsRefusedWithItsReason) {
    MY_STATUS_ST badName = Slot(5, 0, 0, 1, 1);
    std::memset(badName.placeName, 0, sizeof badName.placeName);
    // 0x81 is a Shift-JIS lead byte; the zero after it leaves the character unfinished.
    badName.placeName[0] = static_cast<char>(0x81);  // a lead byte with nothing after it
    std::vector<uint8_t> longer = File(Slot(5, 0, 0, 1, 1));
    // One byte past the full size (2049) is refused, just as short and empty files are.
    longer.push_back(0);
    const struct {
        std::vector<uint8_t> file;
        const char* reason;
    } cases[] = {
        {std::vector<uint8_t>(1000, 0), "このファイルは 1000 バイト"},
        {longer, "このファイルは 2049 バイト"},
        {{}, "このファイルは 0 バイト"},
        {File(Slot(5, 3, 0, 1, 1)), "ＤＡＴＡ－１ の主人公"},
        {File(Slot(-4, 0, 0, 1, 1)), "レベル -4"},
        {File(Slot(100, 0, 0, 1, 1)), "レベル 100"},
        {File(Slot(5, 0, 3, 1, 1)), "地図の外"},
        {File(Slot(5, 0, 0, 64, 1)), "地図の外"},
        {File(Slot(5, 0, 0, 1, -1)), "地図の外"},
        {File(badName), "名前の文字"},
    };
    for (const auto& c : cases) {
        std::vector<SaveSlotView> slots;
        std::string reason;
        EXPECT_FALSE(CheckSaveFile(c.file, &slots, &reason)) << c.reason;
        // The reason only has to contain the case's text, so numbers and slot names around it are
        // free to vary.
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        const std::string json = CheckSaveFileJson(c.file);
        // A refused file gives JSON that starts with ok false and a reason string.
        EXPECT_EQ(json.rfind("{\"ok\":false,\"reason\":\"", 0), 0u) << json;
    }
}

}  // namespace
