// Event scripts: one readable file per script, compiled into its 32768-byte
// area of the script block, with the checks that keep the interpreter from
// showing nothing or spinning (every reachable progress has a page, no
// circle of condition pages). Also the way back from an area to a source.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "source_text.h"

constexpr int kScriptCount = 64;
constexpr int kTalkScripts = 32;  // 0..31 have a progress value and labels
constexpr size_t kScriptAreaSize = 32768;
constexpr int kPagesPerScript = 63;
constexpr size_t kPageSize = 512;
constexpr size_t kPageOffset = 512;
// Label of a page slot no script uses: no 16-bit progress value widens to it.
constexpr int32_t kUnusedLabel = INT32_MIN;
// Script 0 is the opening; a defeat sets its progress to 60 for the revival page.
constexpr int kRevivalLabel = 60;

enum OpCode : int32_t {
    kOpEnd = 0,
    kOpCondItem = 1,
    kOpCondFlag = 2,
    kOpProgress = 3,
    kOpNewLine = 4,
    kOpWait = 5,
    kOpColour = 6,
    kOpFlag = 7,
    kOpItem = 8,
    kOpHeroName = 9,
    kOpItemName = 10,
    kOpBattle = 11,
    kOpEvent = 12,
};

// What a shown page puts in the message window, for the layout check.
struct LayoutStep {
    enum Kind { kText, kHero, kItemName, kNewLine, kWait } kind;
    int value;  // characters of a text, the item of an item name
    int line;
};

struct ScriptPage {
    enum Kind { kShown, kEmpty, kCondition } kind = kShown;
    int32_t label = 0;
    int line = 0;
    int condKind = 0, condA = 0, condB = 0, condC = 0;  // kCondition: item (1) or flag (2)
    int condLine = 0;
    std::vector<std::pair<int, int>> progressSets;  // value, line
    std::vector<uint8_t> bytes;                     // without the end code
    std::vector<LayoutStep> layout;
};

struct ScriptSource {
    int number = 0;
    std::string file;
    std::vector<ScriptPage> pages;
};

void ParseScript(const std::string& file, const std::vector<std::string>& lines, int number,
                 ScriptSource* out, ErrorList* errors);
// Talk scripts only: every reachable progress value has a page and the
// condition pages cannot lead around in a circle.
void CheckScriptFlow(const ScriptSource& script, ErrorList* errors);
// Every line of text fits the message window (402 pixels from x 12: 33
// characters) and at most four lines stand in it before a wait clears it.
// itemBytes[n] is the length of item n's name, which an item name takes 6
// pixels a byte for.
void CheckScriptLayout(const ScriptSource& script, const int itemBytes[64], ErrorList* errors);
// Fills the script's area (kScriptAreaSize bytes).
void WriteScriptArea(const ScriptSource& script, uint8_t* area);
// True when the area holds a script (a compiled area is never all zero).
bool AreaUsed(const uint8_t* area);
std::string DecompileScriptArea(const uint8_t* area, int number);
