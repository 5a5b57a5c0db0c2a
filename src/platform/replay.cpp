/*
 * Reads and writes the text replay format: ParseInputFile turns each line into an InputEvent, and
 * FormatInputEvent writes one event back as a line in the same format. Key names pass through
 * ParseKeyName and KeyNameOf, which share the kKeyNames table, so the named keys read back as the
 * same codes. Numbers pass through ParseInt, which takes only unsigned decimal digits. The parser
 * hands back the events ordered by tick, keeping the file's order within a tick.
 */
#include "platform/replay.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>

namespace {

// Spelled name and virtual-key code of a key; this table is checked before any other rule in both
// directions.
struct KeyName {
    const char* name;
    int code;
};
constexpr KeyName kKeyNames[] = {
    {"ENTER", 13}, {"ESC", 27}, {"SPACE", 32}, {"LEFT", 37}, {"UP", 38}, {"RIGHT", 39}, {"DOWN", 40},
};

// The cast to unsigned char keeps std::toupper defined for bytes above 127, which a plain char
// could pass as negative.
std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Takes digits only, so there is no sign, no blanks and no negatives. The 12-digit cap keeps v
// below 10^12, far inside int64_t, so the loop cannot overflow.
bool ParseInt(const std::string& s, int64_t* out) {
    if (s.empty() || s.size() > 12) return false;
    int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    *out = v;
    return true;
}

// Key names of the replay format. A single digit is the digit key, so a
// code below 10 is written with a leading zero.
bool ParseKeyName(const std::string& raw, int* code) {
    std::string s = Upper(raw);
    for (const KeyName& k : kKeyNames) {
        if (s == k.name) {
            *code = k.code;
            return true;
        }
    }
    // A lone digit is its character code ("7" is 55), not the number 7. A number code below 10
    // therefore has to come as "07" and reach the ParseInt rule below.
    if (s.size() == 1 && s[0] >= '0' && s[0] <= '9') {
        *code = s[0];
        return true;
    }
    if (s.size() == 1 && s[0] >= 'A' && s[0] <= 'Z') {
        *code = s[0];
        return true;
    }
    // "NUM3" gives 96 + 3 = 99, so NUM0..NUM9 are 96..105.
    if (s.size() == 4 && s.compare(0, 3, "NUM") == 0 && s[3] >= '0' && s[3] <= '9') {
        *code = 96 + (s[3] - '0');
        return true;
    }
    int64_t v = 0;
    // F1 to F12 are the virtual keys 112 to 123.
    if (s.size() >= 2 && s[0] == 'F' && ParseInt(s.substr(1), &v) && v >= 1 && v <= 12) {
        *code = 111 + static_cast<int>(v);
        return true;
    }
    // Any other digit string of two or more characters is a raw code from 1 to 255. For example,
    // "13" gives 13, the same code as ENTER.
    if (ParseInt(s, &v) && v >= 1 && v <= 255) {
        *code = static_cast<int>(v);
        return true;
    }
    return false;
}

// Indexed by the integer value of GameSetting in FormatInputEvent, so this order has to match that
// enum's order.
constexpr const char* kSettingNames[] = {"speed", "sound", "easy"};

// The inverse of ParseKeyName. A code that no rule names is printed with at least two digits
// ("%02d"), so 8 becomes "08" and is read back as 8 rather than as the digit key.
std::string KeyNameOf(int code) {
    for (const KeyName& k : kKeyNames) {
        if (code == k.code) return k.name;
    }
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z'))
        return std::string(1, static_cast<char>(code));
    if (code >= 96 && code <= 105) return "NUM" + std::to_string(code - 96);
    if (code >= 112 && code <= 123) return "F" + std::to_string(code - 111);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", code);
    return buf;
}

}  // namespace

// On failure *out is left untouched and only *error is set; it is replaced only after every line
// has parsed.
bool ParseInputFile(const std::string& text, std::vector<InputEvent>* out, std::string* error) {
    std::vector<InputEvent> events;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        // The message names the 1-based line number and quotes the line after its '\r' has been
        // stripped.
        if (error) *error = "line " + std::to_string(lineNo) + ": " + why + ": " + line;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        // Accepts CRLF files by dropping the carriage return that getline leaves on each line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t hash = line.find('#');
        std::istringstream words(hash == std::string::npos ? line : line.substr(0, hash));
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        // Blank lines and lines that hold only a comment produce no event.
        if (w.empty()) continue;
        InputEvent e;
        if (!ParseInt(w[0], &e.tick)) return fail("bad tick number");
        if (w.size() < 2) return fail("missing event");
        std::string kind = Upper(w[1]);
        if (kind == "BANK") {
            // A path may hold blanks and '#': it is the rest of the line.
            e.kind = InputEvent::Bank;
            // The path is cut from the raw line, not from the words, so the blanks and any '#'
            // inside it survive. The search starts just after the event word, and the tick before
            // it is all digits, so it cannot match there.
            const size_t at = line.find_first_not_of(" \t", line.find(w[1]) + w[1].size());
            if (at != std::string::npos) {
                e.path = line.substr(at);
                while (!e.path.empty() && (e.path.back() == ' ' || e.path.back() == '\t')) e.path.pop_back();
            }
            // "5 bank" with nothing after it asks for the standard questions; any text after it is
            // a file path with its trailing blanks trimmed.
            e.bank = e.path.empty() ? BankChoice::Standard : BankChoice::File;
            events.push_back(e);
            continue;
        }
        if (kind == "KEY") {
            if (w.size() != 3) return fail("expected TICK key NAME");
            e.kind = InputEvent::Key;
            if (!ParseKeyName(w[2], &e.key)) return fail("unknown key '" + w[2] + "'");
        } else if (kind == "CLICK") {
            if (w.size() != 4) return fail("expected TICK click X Y");
            int64_t x = 0, y = 0;
            // ParseInt already rules out negatives, so the check only needs the upper bounds of
            // the 576 x 384 screen.
            if (!ParseInt(w[2], &x) || !ParseInt(w[3], &y) || x > 575 || y > 383)
                return fail("click outside the screen (0..575, 0..383)");
            e.kind = InputEvent::Click;
            e.x = static_cast<int>(x);
            e.y = static_cast<int>(y);
        } else if (kind == "ANSWER") {
            if (w.size() != 3) return fail("expected TICK answer ok|cancel");
            std::string a = Upper(w[2]);
            if (a != "OK" && a != "CANCEL") return fail("answer must be ok or cancel");
            e.kind = InputEvent::Answer;
            e.ok = a == "OK";
        } else if (kind == "MISSED") {
            if (w.size() != 2) return fail("expected TICK missed");
            e.kind = InputEvent::Bank;
            e.bank = BankChoice::Missed;
        } else if (kind == "CLOSE") {
            if (w.size() != 2) return fail("expected TICK close");
            e.kind = InputEvent::Close;
        } else if (kind == "SETTING") {
            if (w.size() != 4) return fail("expected TICK setting speed|sound|easy VALUE");
            e.kind = InputEvent::Setting;
            const std::string name = Upper(w[2]), value = Upper(w[3]);
            int64_t v = 0;
            if (name == "SPEED") {
                if (!ParseInt(value, &v) || v > 4) return fail("speed must be 0 to 4");
                e.setting = GameSetting::Speed;
            } else if (name == "SOUND" || name == "EASY") {
                if (value != "ON" && value != "OFF") return fail(w[2] + " must be on or off");
                e.setting = name == "SOUND" ? GameSetting::Sound : GameSetting::Easy;
                // "on" is stored as 1 and "off" as 0.
                v = value == "ON";
            } else {
                return fail("unknown setting '" + w[2] + "'");
            }
            e.value = static_cast<int>(v);
        } else {
            return fail("unknown event '" + w[1] + "'");
        }
        events.push_back(e);
    }
    // Sorting lets the lines come in any order, while stable_sort keeps events of the same tick in
    // file order. For example, "5 key A", "3 key B", "5 key C" become B at 3, then A and C at 5.
    std::stable_sort(events.begin(), events.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.tick < b.tick; });
    *out = std::move(events);
    return true;
}

std::string FormatInputEvent(const InputEvent& e) {
    std::string s = std::to_string(e.tick);
    switch (e.kind) {
        case InputEvent::Key:
            return s + " key " + KeyNameOf(e.key);
        case InputEvent::Click:
            return s + " click " + std::to_string(e.x) + " " + std::to_string(e.y);
        case InputEvent::Answer:
            return s + " answer " + (e.ok ? "ok" : "cancel");
        case InputEvent::Close:
            return s + " close";
        case InputEvent::Bank:
            // The missed questions share the Bank kind, so they are told apart by bank before the
            // empty or present path is checked.
            return e.bank == BankChoice::Missed ? s + " missed"
                   : e.path.empty()             ? s + " bank"
                                                : s + " bank " + e.path;
        case InputEvent::Setting:
            return s + " setting " + kSettingNames[static_cast<int>(e.setting)] + " " +
                   (e.setting == GameSetting::Speed ? std::to_string(e.value)
                    : e.value                       ? "on"
                                                    : "off");
    }
    // Reached only for a kind value outside the enum; the line then carries the tick alone.
    return s;
}
