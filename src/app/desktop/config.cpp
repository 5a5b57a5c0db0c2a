/*
 * Reads the player's config text into a DesktopConfig one line at a time, and can rewrite one
 * setting in that text while keeping the other lines. Each line loses its '#' comment, is split at
 * the first '=', and has its name matched without regard to case. A bad value or an unknown name
 * adds a numbered warning and leaves the field as it was, so later lines still apply. Key names
 * are spelled as in replay files, so GameKeyFromName has the replay parser read them.
 */
#include "app/desktop/config.h"

#include <cctype>
#include <sstream>

#include "platform/backend.h"

namespace {

std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Takes digits only, with no sign or spaces. More than six digits is refused before the loop, so v
// stays at most 999999 and cannot overflow an int. For example, "080" with the range 0 to 100
// gives 80, and "101" fails the range.
bool ParseNumber(const std::string& s, int lo, int hi, int* out) {
    if (s.empty() || s.size() > 6) return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < lo || v > hi) return false;
    *out = v;
    return true;
}

// Splits "name = value" (comment removed); false for a line without '='.
bool SplitSetting(const std::string& line, std::string* name, std::string* value) {
    // The cut comes before '=' is searched for, so "# a = b" is not a setting and a '#' ends any
    // value. For this reason bank is read from the raw line instead.
    const std::string text = line.substr(0, line.find('#'));
    const size_t eq = text.find('=');
    if (eq == std::string::npos) return false;
    *name = Trim(text.substr(0, eq));
    *value = Trim(text.substr(eq + 1));
    return true;
}

}  // namespace

int GameKeyFromName(const std::string& name) {
    if (Lower(name) == "none") return 0;
    // The replay format already names every key the game knows; reading a
    // one-line replay keeps the two spellings the same.
    std::vector<InputEvent> events;
    std::string error;
    // Blanks, tabs, '#' and newlines would change the replay line built below, so names holding
    // them are refused first. "UP" builds "0 key UP\n", which must give exactly one event.
    if (name.empty() || name.find_first_of(" \t#\n") != std::string::npos) return -1;
    if (!ParseInputFile("0 key " + name + "\n", &events, &error) || events.size() != 1) return -1;
    return events[0].key;
}

std::vector<std::pair<std::string, int>> DefaultButtons() {
    return {{"dpup", 38},  {"dpdown", 40}, {"dpleft", 37}, {"dpright", 39},       {"a", 13},
            {"b", 27},     {"x", '1'},     {"y", '2'},     {"leftshoulder", '3'}, {"rightshoulder", '4'},
            {"start", 27}, {"back", 32}};
}

void ParseConfig(const std::string& text, DesktopConfig* cfg, std::vector<std::string>* warnings) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string where = "config line " + std::to_string(number) + ": ";
        // Blank and comment-only lines make no warning, but they are still counted, so warning
        // numbers match the file's lines.
        if (Trim(line.substr(0, line.find('#'))).empty()) continue;
        std::string name, value;
        if (!SplitSetting(line, &name, &value)) {
            warnings->push_back(where + "no '=' in '" + Trim(line) + "'");
            continue;
        }
        const std::string lname = Lower(name);
        int n = 0;
        if (lname == "music_volume" || lname == "sound_volume") {
            if (!ParseNumber(value, 0, 100, &n)) {
                warnings->push_back(where + name + " wants 0 to 100, not '" + value + "'");
                continue;
            }
            (lname == "music_volume" ? cfg->musicVolume : cfg->soundVolume) = n;
        } else if (lname == "pause_unfocused" || lname == "left_stick" || lname == "fullscreen") {
            if (!ParseNumber(value, 0, 1, &n)) {
                warnings->push_back(where + name + " wants 0 or 1, not '" + value + "'");
                continue;
            }
            (lname == "pause_unfocused" ? cfg->pauseUnfocused
             : lname == "left_stick"    ? cfg->leftStick
                                        : cfg->fullscreen) = n == 1;
        } else if (lname == "bank") {
            // A path may hold '#', so the whole rest of the line is the path.
            cfg->bank = Trim(line.substr(line.find('=') + 1));
        } else if (lname == "zoom") {
            if (!ParseNumber(value, 1, 16, &n)) {
                warnings->push_back(where + name + " wants 1 to 16, not '" + value + "'");
                continue;
            }
            cfg->zoom = n;
        } else if (lname.compare(0, 4, "key ") == 0 || lname.compare(0, 7, "button ") == 0) {
            const bool key = lname[0] == 'k';
            const std::string what = Trim(name.substr(key ? 4 : 7));
            const int vk = GameKeyFromName(value);
            if (what.empty() || vk < 0) {
                warnings->push_back(where + "cannot read '" + Trim(line) + "'");
                continue;
            }
            (key ? cfg->keys : cfg->buttons).emplace_back(what, vk);
        } else {
            warnings->push_back(where + "unknown setting '" + name + "'");
        }
    }
}

// A later line overwrites an earlier one in ParseConfig, so only the last matching line is
// replaced. Earlier duplicates stay as they are. The output ends every line with '\n', and an
// empty text becomes just the new line.
std::string SetConfigValue(const std::string& text, const std::string& name, const std::string& value) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    int last = -1;
    while (std::getline(in, line)) {
        std::string n, v;
        if (SplitSetting(line, &n, &v) && Lower(n) == Lower(name)) last = static_cast<int>(lines.size());
        lines.push_back(line);
    }
    const std::string setting = name + " = " + value;
    if (last >= 0) {
        lines[last] = setting;
    } else {
        lines.push_back(setting);
    }
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}
