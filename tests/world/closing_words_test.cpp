// Once the witch has fallen every person who is still there comes to closing
// words, whatever page the talks before left them on. The
// closing words of everybody stand in content/closing_words.md, written by
// scripts/closing-words.sh and checked here to be current.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "content/script_source.h"
#include "content/story_reach.h"
#include "support/script_block.h"
#include "support/text_lines.h"
#include "world/real_story.h"

namespace {

TEST(ClosingWords, FindsStalePagesAndPeopleWithoutClosingWords) {
    // Map 2 only: a corridor and four people along it.
    static uint8_t map[3][64][64];
    std::memset(map, 0x80, sizeof map);
    for (int x = 50; x <= 58; ++x) map[2][x][55] = 8;
    for (int s = 1; s <= 4; ++s) map[2][50 + s][54] = static_cast<uint8_t>(0x80 | (16 + s));
    const char* sources[] = {
        nullptr,
        // closing words, but a talk before the end leaves the progress on page 1
        "page 0\nif flag 49 set goto 5\npage 1\ntext 魔物が　出るぞ。\npage 5\ntext 平和だ。\n",
        // the same words before and after
        "page 0\ntext まだ　危ないぞ。\n",
        // the last fight, then closing words
        "page 0\nif flag 49 set goto 2\npage 1\ntext たおした！\nflag 49 on\nprogress 0\npage 2\ntext "
        "おわり。\n",
        // gone when the witch falls: his cell turns into floor
        "page 0\ntext 魔王だ。\n",
    };
    static std::vector<uint8_t> block = zqtest::EmptyScriptBlock();
    for (int s = 1; s <= 4; ++s) ASSERT_TRUE(zqtest::CompileScriptInto(block, s, sources[s]));
    StoryWorld world;
    world.map = map;
    world.scripts = block.data();
    world.changes = {{49, 2, 54, 54, 8}};

    const std::vector<ClosingWords> words = FindClosingWords(world);
    EXPECT_EQ(ClosingFaultsText(words),
              "script 1 from progress 1 never reaches its closing words\n"
              "script 2 from progress 0 never reaches its closing words\n");
    ASSERT_EQ(words.size(), 4u);
    EXPECT_EQ(words[0].closing, std::vector<int32_t>{5});
    EXPECT_EQ(words[0].before, std::vector<int32_t>{1});
    EXPECT_EQ(words[2].closing, std::vector<int32_t>{2});
    EXPECT_TRUE(words[3].closing.empty() && words[3].before.empty());
}

// What a person is, from the first comment of the script's source.
std::string Who(int script) {
    char name[64];
    std::snprintf(name, sizeof name, "%s/content/scripts/%02d.txt", ZQ_SOURCE_DIR, script);
    std::ifstream in(name);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("# ", 0) != 0) continue;
        line = line.substr(2);
        const size_t colon = line.find(':');
        return colon == std::string::npos ? line : line.substr(0, colon);
    }
    return "";
}

TEST(ClosingWords, EveryPersonOfTheRealWorldHasThemAndTheBookIsCurrent) {
    zqtest::RealStory story;
    ASSERT_TRUE(story.Load()) << story.error();
    const std::vector<ClosingWords> words = FindClosingWords(story.world());
    EXPECT_EQ(ClosingFaultsText(words), "");

    std::ostringstream book;
    book << "# Closing words\n\n"
            "What every person says once 魔王ワスレーヌ has fallen (flag 49), from whatever\n"
            "page the talks before left them on: the pages the story check finds after the\n"
            "ending. Written by `bash scripts/closing-words.sh`; do not edit by hand, edit the\n"
            "scripts and run it again (a test fails while this file is out of date).\n";
    for (const ClosingWords& w : words) {
        char head[16];
        std::snprintf(head, sizeof head, "%02d", w.script);
        book << "\n## " << head << " " << Who(w.script) << "\n";
        if (w.closing.empty() && w.before.empty()) {
            book << "\nGone after the ending: nobody stands there to talk to.\n";
            continue;
        }
        for (int32_t label : w.closing) {
            book << "\nPage " << label << ":\n\n";
            for (const std::string& line : Lines(story.PageText(w.script, label)))
                book << (line.empty() ? "" : "    " + line) << "\n";
        }
        for (int32_t label : w.before) {
            book << "\nPage " << label << ", written for before, can still show on the way:\n\n";
            for (const std::string& line : Lines(story.PageText(w.script, label)))
                book << (line.empty() ? "" : "    " + line) << "\n";
        }
    }
    const std::string path = std::string(ZQ_SOURCE_DIR) + "/content/closing_words.md";
    if (std::getenv("ZQ_WRITE_CLOSING_WORDS")) {
        std::ofstream(path, std::ios::binary) << book.str();
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream current;
    current << in.rdbuf();
    EXPECT_EQ(current.str(), book.str())
        << "content/closing_words.md is out of date: run bash scripts/closing-words.sh";
}

}  // namespace
