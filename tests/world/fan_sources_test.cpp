// Where each fan question's answer is told in the game: the 出典 column of
// the fan questions names talk pages (`NN:P`), step-on scripts (`NN:0`, the
// signs and counters) or `menu`. Every named page must hold the answer's
// words, show before the rock giant falls on a route that leaves the optional
// fights and the hermit's riddle undone, and stay within reach on every
// route: a player who wants to learn the answer can always still go and hear
// it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "content/source_text.h"
#include "content/story_reach.h"
#include "world/real_story.h"

namespace {

std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    std::istringstream in(s);
    while (std::getline(in, cur, sep)) out.push_back(cur);
    return out;
}

struct FanRow {
    int line = 0;
    std::string question, answer, source;
};

std::vector<FanRow> ReadFanRows() {
    std::ifstream in(std::string(ZQ_SOURCE_DIR) + "/content/questions/fan.tsv");
    std::vector<FanRow> rows;
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        if (line == 1 || text.empty() || text[0] == '#') continue;
        std::vector<std::string> f = Split(text, '\t');
        FanRow row;
        row.line = line;
        row.question = f.size() > 0 ? f[0] : "";
        row.answer = f.size() > 1 ? f[1] : "";
        row.source = f.size() > 6 ? f[6] : "";
        rows.push_back(row);
    }
    return rows;
}

// "08:6" -> script 8, page 6.
bool ParsePlace(const std::string& word, FanPlace* place) {
    const size_t colon = word.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (i != colon && !(word[i] >= '0' && word[i] <= '9')) return false;
    place->script = std::atoi(word.substr(0, colon).c_str());
    place->label = std::atoi(word.substr(colon + 1).c_str());
    return true;
}

std::string WithoutSpaces(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        if (utf8.compare(i, 3, "\xE3\x80\x80") == 0) {
            i += 3;
        } else {
            out += utf8[i++];
        }
    }
    return out;
}

TEST(FanSources, EveryAnswerIsToldWhereEveryRouteCanHearIt) {
    zqtest::RealStory story;
    ASSERT_TRUE(story.Load()) << story.error();
    const StoryWorld& world = story.world();

    FanRules rules;
    // ゴブリン親分, the 大ダコ, the shadow (nothing needs it beaten), the hermit's riddle
    rules.optionalFlags = {40, 42, 45, 50};
    rules.lateFlag = 43;  // the rock giant falls
    rules.endFlag = 49;   // the witch falls
    for (int item : world.chestItems)
        if (item > 0) rules.fieldItems.push_back(item);
    rules.usedItems = {10, 28};  // the 勾玉 at the lake, the key at the door
    std::vector<std::string> itemNames;
    for (const auto& name : G.gameData.itemName) itemNames.emplace_back(name, strnlen(name, sizeof name));

    const std::vector<FanRow> rows = ReadFanRows();
    ASSERT_EQ(rows.size(), 150u);
    std::vector<FanPlace> places;
    std::vector<size_t> owner;
    std::string faults;
    for (size_t r = 0; r < rows.size(); ++r) {
        const FanRow& row = rows[r];
        const std::string where = "line " + std::to_string(row.line) + " (" + row.answer + "): ";
        std::vector<std::string> words;
        for (const std::string& w : Split(row.source, ' '))
            if (!w.empty()) words.push_back(w);
        if (words.empty()) faults += where + "no source\n";
        for (const std::string& w : words) {
            if (w == "menu") continue;
            FanPlace place;
            if (!ParsePlace(w, &place)) {
                faults += where + "source " + w + " is neither NN:P nor menu\n";
                continue;
            }
            std::string answer, why;
            ASSERT_TRUE(ToSjis(WithoutSpaces(row.answer), &answer, &why)) << why;
            const std::string said = PageWords(G.scriptBlock, place.script, place.label, itemNames);
            if (said.empty()) {
                faults += where + w + " is no page that shows text\n";
                continue;
            }
            // Compare whole double-byte characters only.
            bool found = false;
            for (size_t i = 0; !found && i + answer.size() <= said.size(); i += 2)
                found = said.compare(i, answer.size(), answer) == 0;
            if (!found) faults += where + w + " does not hold the answer\n";
            places.push_back(place);
            owner.push_back(r);
        }
    }
    const std::vector<std::string> verdicts = JudgeFanPlaces(world, rules, places);
    for (size_t i = 0; i < places.size(); ++i)
        if (!verdicts[i].empty()) {
            const FanRow& row = rows[owner[i]];
            faults += "line " + std::to_string(row.line) + " (" + row.answer +
                      "): " + std::to_string(places[i].script) + ":" + std::to_string(places[i].label) + " " +
                      verdicts[i] + "\n";
        }
    EXPECT_EQ(faults, "");
}

}  // namespace
