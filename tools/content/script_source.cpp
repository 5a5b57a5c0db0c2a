#include "script_source.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "data/files/sjis.h"

namespace {

// Little-endian: 0x12345678 becomes the bytes 78 56 34 12.
void PutInt32(std::vector<uint8_t>* b, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int k = 0; k < 4; ++k) b->push_back(static_cast<uint8_t>(u >> (8 * k)));
}

// A 12-byte instruction: the 4-byte code, then a and b as one signed byte each, two zero bytes, c
// as a little-endian 16-bit value, and two more zero bytes. For example, a = 1, b = 5 and c = -2
// give the bytes 01 05 00 00 FE FF 00 00 after the code.
void PutLong(std::vector<uint8_t>* b, int32_t code, int a, int bValue, int c) {
    PutInt32(b, code);
    b->push_back(static_cast<uint8_t>(static_cast<int8_t>(a)));
    b->push_back(static_cast<uint8_t>(static_cast<int8_t>(bValue)));
    b->push_back(0);
    b->push_back(0);
    uint16_t cu = static_cast<uint16_t>(static_cast<int16_t>(c));
    b->push_back(static_cast<uint8_t>(cu & 0xFF));
    b->push_back(static_cast<uint8_t>(cu >> 8));
    b->push_back(0);
    b->push_back(0);
}

// Reads four bytes little-endian, the inverse of PutInt32.
int32_t GetInt32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// Indexed by colour number; colour 3 has no name and is only written as a number.
const char* const kColourNames[] = {"white", "yellow", "cyan", nullptr, "blue"};

// A name gives its index (blue gives 4, for example); anything else must be a number from -128 to
// 127.
bool ParseColourWord(const std::string& w, long* out) {
    for (int k = 0; k < 5; ++k) {
        if (kColourNames[k] && w == kColourNames[k]) {
            *out = k;
            return true;
        }
    }
    return ParseInt(w, -128, 127, out);
}

// A battle is a fixed fight 1..5 or a boss 'a', 'b', 'c' (codes 97..99).
bool ParseBattle(const std::string& w, long* out) {
    // The letter's byte is the code, so 'b' gives 98; the numbers 97..99 are accepted as well.
    if (w.size() == 1 && w[0] >= 'a' && w[0] <= 'c') {
        *out = w[0];
        return true;
    }
    return (ParseInt(w, 1, 5, out) || ParseInt(w, 97, 99, out));
}

// Parse state of one script. page always points at out->pages.back() and is set again after every
// push_back, since a push may move the vector. talk says whether pages are opened explicitly.
struct Parser {
    std::string file;
    int number;
    ScriptSource* out;
    ErrorList* errors;
    ScriptPage* page = nullptr;
    bool talk;

    void Fail(int line, const std::string& message) { errors->Add(file, line, message); }

    // For a step-on script, the first instruction creates its only page; a talk script must open
    // one with 'page'. Either way the current page must be a shown page, because condition and
    // empty pages carry nothing else.
    bool NeedShownPage(int line) {
        if (!page) {
            if (talk) {
                Fail(line, "an instruction before the first 'page' line");
                return false;
            }
            out->pages.push_back(ScriptPage{});
            page = &out->pages.back();
            page->line = line;
        }
        if (page->kind != ScriptPage::kShown) {
            Fail(line, "a condition or empty page holds nothing else");
            return false;
        }
        return true;
    }

    void Line(int lineNo, const std::string& raw) {
        std::string text = StripComment(raw);
        std::vector<std::string> w = SplitWords(text);
        if (w.empty()) return;
        const std::string& op = w[0];
        long v = 0, v2 = 0;

        // Only talk scripts use 'page', and each one opens a new shown page, up to kPagesPerScript
        // of them.
        if (op == "page") {
            if (!talk) {
                Fail(lineNo,
                     "script " + std::to_string(number) + " is a step-on script: one page, no 'page' line");
                return;
            }
            if (w.size() != 2 || !ParseInt(w[1], -32768, 32767, &v)) {
                Fail(lineNo, "expected 'page LABEL' with a label -32768..32767");
                return;
            }
            if (out->pages.size() >= static_cast<size_t>(kPagesPerScript)) {
                Fail(lineNo, "more than 63 pages");
                return;
            }
            out->pages.push_back(ScriptPage{});
            page = &out->pages.back();
            page->label = static_cast<int32_t>(v);
            page->line = lineNo;
            return;
        }
        if (op == "empty" || op == "if") {
            if (!talk) {
                Fail(lineNo, "a step-on script has no condition or empty pages");
                return;
            }
            if (!page) {
                Fail(lineNo, "an instruction before the first 'page' line");
                return;
            }
            // A condition or 'empty' must be the first thing on its page, and it can appear only
            // once.
            if (!page->bytes.empty() || page->kind != ScriptPage::kShown) {
                Fail(lineNo, "a condition or empty page holds nothing else");
                return;
            }
            if (op == "empty") {
                if (w.size() != 1) Fail(lineNo, "'empty' takes nothing");
                page->kind = ScriptPage::kEmpty;
                return;
            }
            // if flag F set|clear goto L  /  if item I held|missing goto L
            bool isFlag = w.size() == 6 && w[1] == "flag";
            bool isItem = w.size() == 6 && w[1] == "item";
            // Flags are 0..127 and items 1..63. CheckScriptFlow checks the label after goto later.
            bool ok = (isFlag && ParseInt(w[2], 0, 127, &v) && (w[3] == "set" || w[3] == "clear")) ||
                      (isItem && ParseInt(w[2], 1, 63, &v) && (w[3] == "held" || w[3] == "missing"));
            if (!ok || w[4] != "goto" || !ParseInt(w[5], -32768, 32767, &v2)) {
                Fail(lineNo,
                     "expected 'if flag F set|clear goto LABEL' or 'if item N held|missing goto LABEL'");
                return;
            }
            page->kind = ScriptPage::kCondition;
            page->condKind = isFlag ? kOpCondFlag : kOpCondItem;
            // condA is 1 when the page asks for the flag set or the item held, and 0 otherwise.
            page->condA = (w[3] == "set" || w[3] == "held") ? 1 : 0;
            page->condB = static_cast<int>(v);
            page->condC = static_cast<int>(v2);
            page->condLine = lineNo;
            // A condition page's bytes are this one 12-byte instruction, so NeedShownPage rejects
            // anything added after it.
            PutLong(&page->bytes, page->condKind, page->condA, page->condB, page->condC);
            return;
        }

        if (!NeedShownPage(lineNo)) return;
        std::vector<uint8_t>& b = page->bytes;
        // Checks only the word count, n arguments after the instruction name, and reports the
        // usage on a mismatch.
        auto args = [&](size_t n, const char* usage) {
            if (w.size() == n + 1) return true;
            Fail(lineNo, std::string("expected '") + usage + "'");
            return false;
        };
        if (op == "text") {
            std::string t = Trim(text.substr(4));
            if (t.empty()) {
                Fail(lineNo, "'text' without text");
                return;
            }
            std::string sjis, why, half;
            // Text is stored as Shift JIS and must be all full-width, so every character counts as
            // 12 pixels in the layout check.
            if (!ToSjis(t, &sjis, &why)) {
                Fail(lineNo, why);
                return;
            }
            if (!AllFullWidth(sjis, &half)) {
                Fail(lineNo,
                     "half-width character " + Quote(half) + " where a page needs full-width characters");
                return;
            }
            b.insert(b.end(), sjis.begin(), sjis.end());
            page->layout.push_back({LayoutStep::kText, SjisCharCount(sjis), lineNo});
        } else if (op == "char") {
            // Two raw bytes of one double-byte character, for characters
            // that do not survive the trip through UTF-8.
            if (!args(1, "char HHHH")) return;
            // The four hex digits give the lead byte, then the trail byte: 8260 is stored as 82
            // 60.
            bool hex = w[1].size() == 4;
            for (char ch : w[1]) hex = hex && std::isxdigit(static_cast<unsigned char>(ch));
            if (!hex) {
                Fail(lineNo, "expected 'char HHHH', four hex digits");
                return;
            }
            unsigned long code = std::stoul(w[1], nullptr, 16);
            if ((code >> 8) < 0x81) {
                Fail(lineNo, "a character code starts with a lead byte 81..FC");
                return;
            }
            b.push_back(static_cast<uint8_t>(code >> 8));
            b.push_back(static_cast<uint8_t>(code & 0xFF));
            page->layout.push_back({LayoutStep::kText, 1, lineNo});
        } else if (op == "nl") {
            // Short instructions are one 4-byte code with no operands.
            if (args(0, "nl")) PutInt32(&b, kOpNewLine);
            page->layout.push_back({LayoutStep::kNewLine, 0, lineNo});
        } else if (op == "wait") {
            if (args(0, "wait")) PutInt32(&b, kOpWait);
            page->layout.push_back({LayoutStep::kWait, 0, lineNo});
        } else if (op == "hero") {
            if (args(0, "hero")) PutInt32(&b, kOpHeroName);
            page->layout.push_back({LayoutStep::kHero, 0, lineNo});
        } else if (op == "progress") {
            if (!args(1, "progress VALUE") || !ParseInt(w[1], -32768, 32767, &v)) {
                Fail(lineNo, "a progress value is -32768..32767");
                return;
            }
            // The progress value goes in c, the 16-bit field, hence -32768..32767. It is also kept
            // for the flow check.
            PutLong(&b, kOpProgress, 0, 0, static_cast<int>(v));
            page->progressSets.push_back({static_cast<int>(v), lineNo});
        } else if (op == "colour" || op == "color") {
            if (!args(1, "colour white|yellow|cyan|blue") || !ParseColourWord(w[1], &v)) {
                Fail(lineNo, "unknown colour " + Quote(w.size() > 1 ? w[1] : ""));
                return;
            }
            PutLong(&b, kOpColour, 0, static_cast<int>(v), 0);
        } else if (op == "flag") {
            if (!args(2, "flag N on|off") || !ParseInt(w[1], 0, 127, &v) || (w[2] != "on" && w[2] != "off")) {
                Fail(lineNo, "expected 'flag N on|off' with N 0..127");
                return;
            }
            // on stores a = 1 and off stores a = 0, with the flag number in b.
            PutLong(&b, kOpFlag, w[2] == "on" ? 1 : 0, static_cast<int>(v), 0);
        } else if (op == "give" || op == "take") {
            if (!args(1, "give|take ITEM") || !ParseInt(w[1], 1, 63, &v)) {
                Fail(lineNo, "an item number is 1..63");
                return;
            }
            // give stores a = 1 and take stores a = 0, with the item number in b.
            PutLong(&b, kOpItem, op == "give" ? 1 : 0, static_cast<int>(v), 0);
        } else if (op == "itemname") {
            if (!args(1, "itemname ITEM") || !ParseInt(w[1], 0, 63, &v)) {
                Fail(lineNo, "an item number is 0..63");
                return;
            }
            PutLong(&b, kOpItemName, 0, static_cast<int>(v), 0);
            // The layout check looks up the item name's length by this number.
            page->layout.push_back({LayoutStep::kItemName, static_cast<int>(v), lineNo});
        } else if (op == "battle") {
            if (!args(1, "battle 1..5|a|b|c") || !ParseBattle(w[1], &v)) {
                Fail(lineNo, "a battle is 1..5, or a, b, c for the bosses");
                return;
            }
            PutLong(&b, kOpBattle, 0, static_cast<int>(v), 0);
        } else if (op == "event") {
            if (!args(1, "event N") || !ParseInt(w[1], 0, 127, &v)) {
                Fail(lineNo, "a map event is 0..127");
                return;
            }
            PutLong(&b, kOpEvent, 0, static_cast<int>(v), 0);
        } else {
            Fail(lineNo, "unknown instruction " + Quote(op));
        }
    }
};

}  // namespace

void ParseScript(const std::string& file, const std::vector<std::string>& lines, int number,
                 ScriptSource* out, ErrorList* errors) {
    out->number = number;
    out->file = file;
    // Scripts numbered below kTalkScripts are talk scripts with labelled pages; the rest are
    // step-on scripts with a single page.
    Parser p{file, number, out, errors, nullptr, number < kTalkScripts};
    for (size_t i = 0; i < lines.size(); ++i) p.Line(static_cast<int>(i) + 1, lines[i]);
    if (out->pages.empty()) {
        if (p.talk) {
            errors->Add(file, 0, "a talk script without pages");
        } else {
            // A step-on script with no instructions still needs its page.
            out->pages.push_back(ScriptPage{});  // a step-on script that shows nothing
        }
    }
    for (ScriptPage& page : out->pages) {
        // The interpreter reads a whole 32-bit code at every position, so the
        // end code needs its four bytes inside the page too.
        size_t size = page.bytes.size() + 4;
        if (size > kPageSize)
            errors->Add(file, page.line,
                        "page of " + std::to_string(size) + " bytes with its end code, at most 512");
        // A shown page with no bytes is stored as an empty page, which the flow check then follows
        // on to the next value.
        if (page.kind == ScriptPage::kShown && page.bytes.empty()) page.kind = ScriptPage::kEmpty;
    }
}

namespace {

// Values above 62 wrap to 0, so an empty page labelled 62 moves on to 0. Negative values stay as
// they are.
int Normalise(int v) { return v > 62 ? 0 : v; }

// Walks the chains of condition and empty pages that a progress value passes through, looking for
// loops. byLabel holds the first page of each label. loopsReported keeps the set of values in each
// loop, so a loop reached from several starts is reported once.
struct FlowChecker {
    const ScriptSource& script;
    ErrorList* errors;
    std::map<int, const ScriptPage*> byLabel;
    std::set<std::set<int>> loopsReported;

    const ScriptPage* Find(int v) const {
        auto it = byLabel.find(v);
        return it == byLabel.end() ? nullptr : it->second;
    }

    // Follows the page selection from v under the conditions assumed so far;
    // reports a path that comes back to a value it has passed.
    void Walk(int v, std::vector<int>* path, std::map<std::pair<int, int>, int>* assumed) {
        v = Normalise(v);
        // A value already on the path closes a loop made of the values from its first occurrence
        // on. For example, page 3 empty and page 4 'if flag 2 set goto 3' give the path 3, 4 and
        // then 3 again, reported as 3 -> 4 -> 3.
        for (size_t k = 0; k < path->size(); ++k) {
            if ((*path)[k] != v) continue;
            std::set<int> members(path->begin() + static_cast<long>(k), path->end());
            if (loopsReported.insert(members).second) {
                std::string chain;
                for (size_t m = k; m < path->size(); ++m) chain += std::to_string((*path)[m]) + " -> ";
                const ScriptPage* first = Find(v);
                errors->Add(script.file, first ? first->line : 0,
                            "condition pages loop: progress " + chain + std::to_string(v));
            }
            return;
        }
        const ScriptPage* page = Find(v);
        // A shown page, or a value with no page, ends the chain; CheckScriptFlow reports missing
        // pages itself.
        if (!page || page->kind == ScriptPage::kShown) return;
        path->push_back(v);
        if (page->kind == ScriptPage::kEmpty) {
            Walk(v + 1, path, assumed);
        } else {
            std::pair<int, int> key{page->condKind, page->condB};
            auto it = assumed->find(key);
            // Outcome 1 is the condition holding, which goes to condC; outcome 0 is the condition
            // failing, which moves on to v + 1.
            for (int outcome : {1, 0}) {
                // want is the state of the flag or item that yields this outcome: for 'set' (condA
                // 1) with outcome 0, want is 0.
                int want = outcome ? page->condA : 1 - page->condA;
                // A flag or item tested earlier on this path keeps the state assumed then, so a
                // branch that contradicts it is not followed.
                if (it != assumed->end() && it->second != want) continue;
                bool added = it == assumed->end();
                if (added) (*assumed)[key] = want;
                Walk(outcome ? page->condC : v + 1, path, assumed);
                // Only the call that made an assumption removes it, so path and assumed return to
                // their state from before this page.
                if (added) assumed->erase(key);
            }
        }
        path->pop_back();
    }
};

}  // namespace

void CheckScriptFlow(const ScriptSource& script, ErrorList* errors) {
    // Step-on scripts have no labels or conditions, so only talk scripts are checked.
    if (script.number >= kTalkScripts || script.pages.empty()) return;
    FlowChecker checker{script, errors, {}, {}};
    for (const ScriptPage& page : script.pages) {
        auto it = checker.byLabel.find(page.label);
        if (it != checker.byLabel.end()) {
            errors->Add(script.file, page.line,
                        "label " + std::to_string(page.label) + " used twice (line " +
                            std::to_string(it->second->line) + "); only the first page is ever shown");
            continue;
        }
        checker.byLabel[page.label] = &page;
    }

    // Every progress value the script can take: the start, the values its
    // pages set, the targets of conditions and the next value after a
    // condition or empty page; each must select a page.
    struct Source {
        int line;
        std::string why;
    };
    // A map insert keeps the first source for each value, so a value reached several ways is
    // reported with the first reason met.
    std::map<int, Source> reach;
    reach.insert({0, {0, "a talk script starts at progress 0"}});
    if (script.number == 0)
        reach.insert({kRevivalLabel, {0, "a defeat sets script 0 to progress 60 (revival)"}});
    for (const ScriptPage& page : script.pages) {
        for (const auto& [value, line] : page.progressSets)
            reach.insert({Normalise(value), {line, "set here"}});
        if (page.kind == ScriptPage::kCondition) {
            reach.insert({Normalise(page.condC), {page.condLine, "the condition goes there"}});
            // Labels are normalised here too, so a failed condition on page 62 moves on to 0.
            reach.insert({Normalise(page.label + 1), {page.line, "a failed condition moves on by 1"}});
        } else if (page.kind == ScriptPage::kEmpty) {
            reach.insert({Normalise(page.label + 1), {page.line, "an empty page moves on by 1"}});
        }
    }
    // Values set by pages that can never be shown still count: a page the
    // author wrote is meant to be reached, and checking it costs nothing.
    for (const auto& [value, src] : reach) {
        if (checker.Find(value)) continue;
        errors->Add(script.file, src.line,
                    "progress " + std::to_string(value) + " has no page (" + src.why + ")");
    }
    for (const ScriptPage& page : script.pages) {
        if (page.kind == ScriptPage::kShown) continue;
        std::vector<int> path;
        std::map<std::pair<int, int>, int> assumed;
        // Each condition or empty page starts its own walk, with a fresh path and no assumptions.
        checker.Walk(page.label, &path, &assumed);
    }
}

// Adds up the pixel width of each line as its steps go by; a newline starts a new line and a wait
// clears the window. A line of 34 characters measures 408 pixels, over the 402 that fit, and is
// reported at the step that crosses the limit. itemBytes gives the byte count of each item's name,
// indexed by item number.
void CheckScriptLayout(const ScriptSource& script, const int itemBytes[64], ErrorList* errors) {
    // The text area is (6, 294)-(414, 378); lines start at x 12 and y 305,
    // 20 apart. A character is 12 pixels, a hero name 60, an item name 6 a byte.
    const int kWidth = 414 - 12, kLines = 4;
    for (const ScriptPage& page : script.pages) {
        int x = 0, lines = 1;
        bool wideReported = false;
        for (const LayoutStep& step : page.layout) {
            switch (step.kind) {
                case LayoutStep::kText:
                    x += 12 * step.value;
                    break;
                case LayoutStep::kHero:
                    x += 60;
                    break;
                case LayoutStep::kItemName:
                    x += 6 * itemBytes[step.value & 63];
                    break;
                case LayoutStep::kNewLine:
                    x = 0;
                    wideReported = false;
                    // Only the step that makes the fifth line is reported; further lines before
                    // the wait are not.
                    if (++lines == kLines + 1)
                        errors->Add(script.file, step.line,
                                    "a fifth line before a wait runs below the message window");
                    break;
                case LayoutStep::kWait:
                    x = 0;
                    lines = 1;
                    wideReported = false;
                    break;
            }
            // Width is reported once per line, and a newline or wait allows a new report.
            if (x > kWidth && !wideReported) {
                errors->Add(script.file, step.line,
                            "the line is " + std::to_string(x) + " pixels wide, the message window holds " +
                                std::to_string(kWidth) + " (33 characters)");
                wideReported = true;
            }
        }
    }
}

// Lays out one script area: kPagesPerScript 4-byte little-endian labels, then each page's bytes in
// its kPageSize slot from kPageOffset on. Everything else stays zero from the memset.
void WriteScriptArea(const ScriptSource& script, uint8_t* area) {
    std::memset(area, 0, kScriptAreaSize);
    for (int i = 0; i < kPagesPerScript; ++i) {
        int32_t label = kUnusedLabel;
        if (i < static_cast<int>(script.pages.size()))
            label = script.number < kTalkScripts ? script.pages[i].label : 0;
        uint32_t u = static_cast<uint32_t>(label);
        for (int k = 0; k < 4; ++k) area[4 * i + k] = static_cast<uint8_t>(u >> (8 * k));
    }
    for (size_t i = 0; i < script.pages.size() && i < static_cast<size_t>(kPagesPerScript); ++i) {
        const std::vector<uint8_t>& b = script.pages[i].bytes;
        // An oversized page is cut at kPageSize; ParseScript has already reported it.
        size_t n = std::min(b.size(), kPageSize);
        if (n > 0) std::memcpy(area + kPageOffset + kPageSize * i, b.data(), n);
    }
}

// An area of all zero bytes counts as unused and gets no source file.
bool AreaUsed(const uint8_t* area) {
    for (size_t i = 0; i < kScriptAreaSize; ++i)
        if (area[i]) return true;
    return false;
}

namespace {

// Reads one page slot as a sequence of 4-byte codes, stopping at the end code or when fewer than 4
// bytes remain. A known long code is read as 12 bytes when they fit; anything else is taken as one
// two-byte character. Consecutive characters collect in text and are flushed as one text line
// before each instruction and at the end.
std::string DecompilePage(const uint8_t* page) {
    std::string out, text;
    auto flush = [&]() {
        if (!text.empty()) out += "text " + text + "\n";
        text.clear();
    };
    size_t pos = 0;
    while (pos + 4 <= kPageSize) {
        int32_t code = GetInt32(page + pos);
        const uint8_t* p = page + pos;
        bool isLong = code == kOpProgress || code == kOpColour || code == kOpFlag || code == kOpItem ||
                      code == kOpItemName || code == kOpBattle || code == kOpEvent;
        if (code == kOpEnd) break;
        if (code == kOpNewLine || code == kOpWait || code == kOpHeroName) {
            flush();
            out += code == kOpNewLine ? "nl\n" : code == kOpWait ? "wait\n" : "hero\n";
            pos += 4;
            continue;
        }
        // A long code too close to the end of the slot for its 12 bytes falls through to the
        // character path.
        if (isLong && pos + 12 <= kPageSize) {
            flush();
            int a = static_cast<int8_t>(p[4]), b = static_cast<int8_t>(p[5]);
            int c = static_cast<int16_t>(static_cast<uint16_t>(p[8] | p[9] << 8));
            switch (code) {
                case kOpProgress:
                    out += "progress " + std::to_string(c) + "\n";
                    break;
                // Colour 3 and numbers outside 0..4 have no name and are written as numbers.
                case kOpColour:
                    out += "colour " +
                           std::string(b >= 0 && b < 5 && kColourNames[b] ? kColourNames[b]
                                                                          : std::to_string(b)) +
                           "\n";
                    break;
                case kOpFlag:
                    out += "flag " + std::to_string(b) + (a == 1 ? " on\n" : " off\n");
                    break;
                case kOpItem:
                    out += (a == 1 ? "give " : "take ") + std::to_string(b) + "\n";
                    break;
                case kOpItemName:
                    out += "itemname " + std::to_string(b) + "\n";
                    break;
                // Battles 97..99 are written back as the letters a..c, which ParseBattle reads
                // again.
                case kOpBattle:
                    out += "battle " +
                           (b >= 97 && b <= 99 ? std::string(1, static_cast<char>(b)) : std::to_string(b)) +
                           "\n";
                    break;
                default:
                    out += "event " + std::to_string(b) + "\n";
                    break;
            }
            pos += 12;
            continue;
        }
        std::string pair(reinterpret_cast<const char*>(p), 2);
        bool ok = true;
        std::string utf8 = SjisToUtf8(pair, &ok);
        // A character joins the text only if it converts to UTF-8 and back to the same two bytes
        // and is not a plain space. Any other pair becomes a char line with its hex code.
        if (ok && utf8 != " " && Utf8ToSjis(utf8) == pair) {
            text += utf8;
        } else {
            flush();
            char hex[16];
            std::snprintf(hex, sizeof hex, "char %02X%02X\n", p[0], p[1]);
            out += hex;
        }
        pos += 2;
    }
    flush();
    return out;
}

}  // namespace

std::string DecompileScriptArea(const uint8_t* area, int number) {
    std::string out;
    // A step-on script keeps its instructions in its first page slot, written without a page line.
    if (number >= kTalkScripts) return DecompilePage(area + kPageOffset);
    for (int i = 0; i < kPagesPerScript; ++i) {
        int32_t label = GetInt32(area + 4 * i);
        const uint8_t* page = area + kPageOffset + kPageSize * i;
        // Slots holding kUnusedLabel are skipped. The other pages come out in slot order, each
        // followed by a blank line.
        if (label == kUnusedLabel) continue;
        out += "page " + std::to_string(label) + "\n";
        int32_t kind = GetInt32(page);
        // The first code of a slot tells its kind: the end code alone means an empty page, a
        // condition code means a condition page, and anything else means a shown page.
        if (kind == kOpEnd) {
            out += "empty\n";
        } else if (kind == kOpCondItem || kind == kOpCondFlag) {
            int a = static_cast<int8_t>(page[4]), b = static_cast<int8_t>(page[5]);
            int c = static_cast<int16_t>(static_cast<uint16_t>(page[8] | page[9] << 8));
            if (kind == kOpCondFlag)
                out += "if flag " + std::to_string(b) + (a == 1 ? " set" : " clear");
            else
                out += "if item " + std::to_string(b) + (a == 1 ? " held" : " missing");
            out += " goto " + std::to_string(c) + "\n";
        } else {
            out += DecompilePage(page);
        }
        out += "\n";
    }
    return out;
}
