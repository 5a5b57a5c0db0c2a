// The F1 list: the window's names the window's keys, the page's names the
// page's buttons instead of the keys a browser keeps (F5, F12, Alt+F4), and
// every line fits its column of the overlay.
#include <gtest/gtest.h>

#include <string>

#include "data/files/sjis.h"
#include "platform/font.h"
#include "platform/overlay.h"
#include "support/headless.h"

namespace {

using zq_platform::HelpLines;

std::string Utf8(const std::pair<std::string, std::string>& line) {
    return SjisToUtf8(line.first) + "\t" + SjisToUtf8(line.second) + "\n";
}

TEST(HelpOverlay, EachPlatformListsItsOwnKeysAndEveryLineFits) {
    zqtest::StartHeadless();  // the fonts
    Font* font = LabelFont(1);
    ASSERT_NE(font, nullptr);
    for (const bool page : {false, true}) {
        const auto lines = HelpLines(page);
        EXPECT_LE(lines.size(), 17u) << "more lines than the overlay holds";
        std::string all;
        for (const auto& l : lines) {
            all += Utf8(l);
            // The key column is 160 pixels wide, the text column 328.
            EXPECT_LE(font->TextWidth(l.first.c_str()), 152) << Utf8(l);
            EXPECT_LE(font->TextWidth(l.second.c_str()), 328) << Utf8(l);
        }
        EXPECT_NE(all.find("答え"), std::string::npos) << all;  // answers can be clicked
        if (page) {
            for (const char* kept : {"F5", "F12", "Alt+F4"})
                EXPECT_EQ(all.find(kept), std::string::npos) << all;
            EXPECT_NE(all.find("セーブの書き出し・読み込み"), std::string::npos) << all;
            EXPECT_NE(all.find("タップ"), std::string::npos) << all;
        } else {
            for (const char* key : {"F5", "F12", "Alt+F4", "F2"})
                EXPECT_NE(all.find(key), std::string::npos) << all;
        }
    }
}

}  // namespace
