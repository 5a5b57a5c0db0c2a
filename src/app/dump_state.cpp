/*
 * Writes the global game state as one indented JSON object, together with some form widgets and
 * the platform log. A small streaming writer tracks whether a comma, a newline or nothing comes
 * before each item, so callers only emit keys and values in order. WriteStatus renders one status
 * record, and DumpStateJson walks the scalars, text fields, records, settings, widgets and logs.
 * Each Key must be followed by exactly one value or Open, because afterKey_ suppresses that one
 * value's separator.
 */
#include "app/dump_state.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/game_state.h"
#include "data/files/sjis.h"
#include "platform/backend.h"
#include "platform/form.h"

namespace {

// first_ says the current container has no items yet, afterKey_ says the next value belongs to the
// key just written, and depth_ sets the indent at two spaces per level.
class JsonWriter {
 public:
    // Separate puts a comma before every key but the first in its object and starts a new indented
    // line. afterKey_ then keeps the value on the same line as its key.
    void Key(const char* name) {
        Separate();
        out_ += '"';
        out_ += name;
        out_ += "\": ";
        afterKey_ = true;
    }
    void Int(long long v) {
        BeginValue();
        out_ += std::to_string(v);
    }
    void Bool(bool v) {
        BeginValue();
        out_ += v ? "true" : "false";
    }
    void String(const std::string& utf8) {
        BeginValue();
        out_ += '"';
        for (unsigned char c : utf8) {
            if (c == '"' || c == '\\') {
                out_ += '\\';
                out_ += static_cast<char>(c);
            } else if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out_ += buf;
            } else {
                out_ += static_cast<char>(c);
            }
        }
        out_ += '"';
    }
    // A Shift-JIS text field, cut at its NUL or at the field's end.
    void SjisField(const char* field, size_t size) {
        // strnlen stops at size, so a field filled to its end with no NUL is still read only
        // within its bounds.
        String(SjisToUtf8(std::string(field, strnlen(field, size))));
    }
    // Resetting first_ keeps a comma off the first child. The bracket stays on the current line,
    // after its key.
    void Open(char bracket) {
        BeginValue();
        out_ += bracket;
        first_ = true;
        ++depth_;
    }
    // depth_ is lowered first, so the closing bracket sits on its own line at the parent's indent.
    // An empty container still gets a newline before its closing bracket. first_ false makes the
    // next sibling take a comma.
    void Close(char bracket) {
        --depth_;
        NewLine();
        out_ += bracket;
        first_ = false;
    }
    template <typename T, size_t N>
    void IntArray(const T (&values)[N]) {
        BeginValue();
        out_ += '[';
        for (size_t i = 0; i < N; ++i) {
            if (i) out_ += ", ";
            out_ += std::to_string(static_cast<long long>(values[i]));
        }
        out_ += ']';
    }
    // Returns a copy with a trailing newline; out_ itself is left as it was.
    std::string Take() { return out_ + "\n"; }

 private:
    void NewLine() {
        out_ += '\n';
        out_.append(static_cast<size_t>(depth_) * 2, ' ');
    }
    void Separate() {
        if (!first_) out_ += ',';
        // At depth 0 no newline is written, so the outermost bracket starts the output.
        if (depth_ > 0) NewLine();
        first_ = false;
    }
    void BeginValue() {
        if (afterKey_) {
            afterKey_ = false;
            return;
        }
        Separate();
    }
    std::string out_;
    bool first_ = true;
    bool afterKey_ = false;
    int depth_ = 0;
};

// Fields go out in a fixed order as a nested object. The comma expression keeps each key and its
// value on one source line.
void WriteStatus(JsonWriter& j, const MY_STATUS_ST& s) {
    j.Open('{');
    j.Key("level"), j.Int(s.level);
    j.Key("hero"), j.Int(s.hero);
    j.Key("hp"), j.Int(s.hp);
    j.Key("maxHp"), j.Int(s.maxHp);
    j.Key("mp"), j.Int(s.mp);
    j.Key("maxMp"), j.Int(s.maxMp);
    j.Key("exp"), j.Int(s.exp);
    j.Key("attack"), j.Int(s.attack);
    j.Key("defence"), j.Int(s.defence);
    j.Key("zeroedOnDefeat"), j.Int(s.zeroedOnDefeat);
    j.Key("quizMode"), j.Int(s.quizMode);
    j.Key("weaponName"), j.SjisField(s.weaponName, sizeof s.weaponName);
    j.Key("armourName"), j.SjisField(s.armourName, sizeof s.armourName);
    j.Key("itemCount"), j.IntArray(s.itemCount);
    j.Key("keyItems"), j.IntArray(s.keyItems);
    j.Key("eventFlags"), j.IntArray(s.eventFlags);
    j.Key("savedX"), j.Int(s.savedX);
    j.Key("savedY"), j.Int(s.savedY);
    j.Key("savedMap"), j.Int(s.savedMap);
    j.Key("chestOpened"), j.IntArray(s.chestOpened);
    j.Key("scriptProgress"), j.IntArray(s.scriptProgress);
    j.Key("questionsAsked"), j.Int(s.questionsAsked);
    j.Key("questionsRight"), j.Int(s.questionsRight);
    j.Key("placeName"), j.SjisField(s.placeName, sizeof s.placeName);
    j.Key("savedZone"), j.Int(s.savedZone);
    j.Key("steps"), j.Int(s.steps);
    j.Close('}');
}

}  // namespace

std::string DumpStateJson() {
    JsonWriter j;
    j.Open('{');
    // Widening each scalar to long long lets one loop write every one of them through Int.
    const struct {
        const char* name;
        long long value;
    } scalars[] = {
        {"scene", G.scene},
        {"subStep", G.subStep},
        {"returnScene", G.returnScene},
        {"frameCount", G.frameCount},
        {"keyCode", G.keyCode},
        {"keyWait", G.keyWait},
        {"eventCooldown", G.eventCooldown},
        {"mouseX", G.mouseX},
        {"mouseY", G.mouseY},
        {"mapNo", G.mapNo},
        {"heroX", G.heroX},
        {"heroY", G.heroY},
        {"viewX", G.viewX},
        {"viewY", G.viewY},
        {"eventNo", G.eventNo},
        {"scriptNo", G.scriptNo},
        {"zoneNo", G.zoneNo},
        {"encounterCount", G.encounterCount},
        {"pendingWarp", G.pendingWarp},
        {"ringActive", G.ringActive},
        {"stepDX", G.stepDX},
        {"stepDY", G.stepDY},
        {"stepTicks", G.stepTicks},
        {"enemyNo", G.enemyNo},
        {"scriptedBattle", G.scriptedBattle},
        {"enemyHp", G.enemyHp},
        {"damage", G.damage},
        {"skillState", G.skillState},
        {"enemySkill", G.enemySkill},
        {"combo", G.combo},
        {"answerTime", G.answerTime},
        {"expReward", G.expReward},
        {"dropReward", G.dropReward},
        {"questionsThisBattle", G.questionsThisBattle},
        {"quizPhase", G.quizPhase},
        {"quizStep", G.quizStep},
        {"questionNo", G.questionNo},
        {"rightAnswer", G.rightAnswer},
        {"answeredRight", G.answeredRight},
        {"chosenAnswer", G.chosenAnswer},
        {"textX", G.textX},
        {"textY", G.textY},
        {"pageCursor", G.pageCursor},
        {"scriptColour", G.scriptColour},
        {"progressBeforeRevival", G.progressBeforeRevival},
        {"menuCursor", G.menuCursor},
        {"listCursor", G.listCursor},
        {"modeChoice", G.modeChoice},
        {"endingTicks", G.endingTicks},
        {"endingWait", G.endingWait},
        {"sePlaying", G.sePlaying},
        {"musicPlaying", G.musicPlaying},
        {"randSeed", G.randSeed},
    };
    for (const auto& s : scalars) {
        j.Key(s.name);
        j.Int(s.value);
    }
    j.Key("appDir"), j.String(G.appDir);
    j.Key("questionText"), j.SjisField(G.questionText, sizeof G.questionText);
    j.Key("answerText");
    j.Open('[');
    // Each of the four fixed-size answer fields is cut at its NUL and converted from Shift-JIS.
    for (const auto& a : G.answerText) j.SjisField(a, sizeof a);
    j.Close(']');
    j.Key("myStatus"), WriteStatus(j, G.myStatus);
    j.Key("statusBackup"), WriteStatus(j, G.statusBackup);
    j.Key("saveSlots");
    j.Open('[');
    for (const MY_STATUS_ST& slot : G.saveSlots) WriteStatus(j, slot);
    j.Close(']');
    j.Key("setting");
    j.Open('{');
    j.Key("soundOff"), j.Int(G.setting.soundOff);
    j.Key("speedIndex"), j.Int(G.setting.speedIndex);
    j.Key("easyMode"), j.Int(G.setting.easyMode);
    j.Close('}');
    // Timer pacing and image visibility are included, so a dump also shows what the form was
    // doing.
    j.Key("timer1Interval"), j.Int(Form1->Timer1.Interval);
    j.Key("timer1Enabled"), j.Bool(Form1->Timer1.Enabled);
    j.Key("timer2Enabled"), j.Bool(Form1->Timer2.Enabled);
    j.Key("image3Visible"), j.Bool(Form1->Image3.Visible);
    j.Key("image4Visible"), j.Bool(Form1->Image4.Visible);
    j.Key("image4Left"), j.Int(Form1->Image4.Left);
    j.Key("image4Top"), j.Int(Form1->Image4.Top);
    j.Key("image62Visible"), j.Bool(Form1->Image62.Visible);
    j.Key("messageBoxes");
    j.Open('[');
    // Message box texts and media lines are written in logged order.
    for (const std::string& text : PlatformLog().messageBoxes) j.String(text);
    j.Close(']');
    j.Key("media");
    j.Open('[');
    for (const std::string& line : PlatformLog().mediaLog) j.String(line);
    j.Close(']');
    j.Close('}');
    return j.Take();
}
