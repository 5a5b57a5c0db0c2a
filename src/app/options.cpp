/*
 * Turns the command line into an Options record and supplies the usage text. ParseOptions walks
 * the arguments once, left to right. Each option sets its own field, taking its value from the
 * next argument where it needs one. Numeric and on/off values are checked by two helpers before
 * they are stored. The first error stops parsing with a message and leaves any fields already set,
 * and a later repeat of an option overwrites the earlier value.
 */
#include "app/options.h"

#include <cstdlib>
#include <cstring>

namespace {

// Accepts exactly "on" (1) or "off" (0). Null or anything else, "ON" included, fails and leaves
// *out untouched.
bool ParseSwitch(const char* text, int* out) {
    const std::string t = text ? text : "";
    if (t != "on" && t != "off") return false;
    *out = t == "on" ? 1 : 0;
    return true;
}

// Takes base-10 whole numbers in [lo, hi]. An empty or null string fails at once, and the end
// check rejects trailing text such as "3x" or "2.5". strtoll also accepts leading whitespace and a
// sign, so " 4" and "+4" pass. On overflow strtoll saturates at LLONG_MAX or LLONG_MIN, which then
// fails the range test.
bool ParseInt(const char* text, long long lo, long long hi, long long* out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    long long v = std::strtoll(text, &end, 10);
    if (*end != '\0' || v < lo || v > hi) return false;
    *out = v;
    return true;
}

}  // namespace

const char* UsageText() {
    return "Usage: zentoquest [options] [BANK]\n"
           "  BANK                a question bank (CSV or TSV) to play; asks first, then\n"
           "                      remembers it in the config file\n"
           "  --bank FILE         play this question bank (CSV or TSV) instead of the\n"
           "                      standard general questions, this time only\n"
           "  --scale N           window scale factor (default 2)\n"
           "  --fullscreen        start in fullscreen (Alt+Enter toggles)\n"
           "  --headless          no window, no audio device, a virtual clock\n"
           "  --data-dir DIR      the game's files (default: beside the program, else\n"
           "                      ../share/zentoquest from it)\n"
           "  --clock SECONDS     wall-clock time at start, in Unix seconds\n"
           "  --input FILE        replay recorded events\n"
           "  --record FILE       record the player's events\n"
           "  --ticks N           stop after N frame ticks\n"
           "  --time-ticks        headless: print how long the ticks took (benchmarks)\n"
           "  --dump-state FILE   write the game state as JSON at exit\n"
           "  --screenshot FILE   write a PNG of the window at exit\n"
           "  --save-dir DIR      where KTSAVE.BIN lives (default: beside the data when\n"
           "                      that can be written, else ~/.local/share/zentoquest)\n"
           "  --config FILE       the config file (default ~/.config/zentoquest/config.txt)\n"
           "  --music-volume N    music volume 0..100, remembered in the config file\n"
           "  --sound-volume N    sound effect volume 0..100, remembered in the config file\n"
           "  --sound on|off      write sound on or off into the save file and exit\n"
           "  --speed 0..4        write the game speed (0 slowest) into the save file and exit\n"
           "  --easy on|off       write easy mode into the save file and exit\n"
           "  --missed            print the questions answered wrong (missed.tsv) and exit\n"
           "  --help, --version\n"
           "Keys (F1 shows them in the game):\n"
           "  arrows              walk; move the cursor in menus and on the title\n"
           "  Space or Enter      examine, talk, open a chest; choose; next message\n"
           "  Esc                 field menu (items, save, quit); back in menus\n"
           "  1, 2                fight or flee when an enemy appears\n"
           "  1, 2, 3, 4          answer a question (the keypad works too)\n"
           "  X or Z              also close the messages after a battle and in the menu\n"
           "  click               an item's name, on the item panel\n"
           "  F1 help, F2 settings (speed, sound, easy mode, volumes, fullscreen, zoom),\n"
           "  F4 or Alt+Enter fullscreen, F5 zoom, F12 screenshot into\n"
           "  ~/Pictures/zentoquest/, Alt+F4 quit (asks first during a game)\n";
}

bool ParseOptions(int argc, const char* const* argv, Options* out, std::string* error) {
    // argv[0] is the program itself and is skipped.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument as the value and moves i past it, failing with "needs a value"
        // at the last argument. A value that looks like an option, as in "--scale --headless", is
        // still taken as the value.
        auto value = [&](const char** v) {
            if (i + 1 >= argc) {
                *error = arg + " needs a value";
                return false;
            }
            *v = argv[++i];
            return true;
        };
        const char* v = nullptr;
        long long n = 0;
        // -h is the only short alias.
        if (arg == "--help" || arg == "-h") {
            out->help = true;
        } else if (arg == "--version") {
            out->version = true;
        } else if (arg == "--missed") {
            out->missed = true;
        } else if (arg == "--headless") {
            out->platform.headless = true;
        } else if (arg == "--fullscreen") {
            out->platform.fullscreen = true;
        } else if (arg == "--scale") {
            if (!value(&v)) return false;
            // For example "--scale 0" or "--scale 17" fails. scaleGiven records that the scale
            // came from the command line rather than its default.
            if (!ParseInt(v, 1, 16, &n)) {
                *error = "--scale wants a whole number from 1 to 16, not '" + std::string(v) + "'";
                return false;
            }
            out->platform.scale = static_cast<int>(n);
            out->scaleGiven = true;
        } else if (arg == "--data-dir") {
            if (!value(&v)) return false;
            out->dataDir = v;
            // A trailing slash is added so the directory can be joined by plain concatenation; an
            // empty value stays empty.
            if (!out->dataDir.empty() && out->dataDir.back() != '/') out->dataDir += '/';
        } else if (arg == "--clock") {
            if (!value(&v)) return false;
            // Negative values fail, since lo is 0.
            if (!ParseInt(v, 0, 1LL << 40, &n)) {
                *error = "--clock wants Unix seconds, not '" + std::string(v) + "'";
                return false;
            }
            out->platform.hasClock = true;
            out->platform.clockSeconds = n;
        } else if (arg == "--input") {
            if (!value(&v)) return false;
            out->platform.inputFile = v;
        } else if (arg == "--record") {
            if (!value(&v)) return false;
            out->platform.recordFile = v;
        } else if (arg == "--ticks") {
            if (!value(&v)) return false;
            if (!ParseInt(v, 0, 1LL << 40, &n)) {
                *error = "--ticks wants a whole number, not '" + std::string(v) + "'";
                return false;
            }
            out->platform.maxTicks = n;
        } else if (arg == "--time-ticks") {
            out->platform.timeTicks = true;
        } else if (arg == "--dump-state") {
            if (!value(&v)) return false;
            out->dumpState = v;
        } else if (arg == "--screenshot") {
            if (!value(&v)) return false;
            out->screenshot = v;
        } else if (arg == "--save-dir") {
            if (!value(&v)) return false;
            // The empty value is refused here because back() below would be undefined on an empty
            // string.
            if (!*v) {
                *error = "--save-dir wants a directory";
                return false;
            }
            out->saveDir = v;
            if (out->saveDir.back() != '/') out->saveDir += '/';
        } else if (arg == "--config") {
            if (!value(&v)) return false;
            out->configFile = v;
        } else if (arg == "--music-volume" || arg == "--sound-volume") {
            if (!value(&v)) return false;
            if (!ParseInt(v, 0, 100, &n)) {
                *error = arg + " wants a whole number from 0 to 100, not '" + std::string(v) + "'";
                return false;
            }
            (arg == "--music-volume" ? out->musicVolume : out->soundVolume) = static_cast<int>(n);
        } else if (arg == "--sound" || arg == "--easy") {
            if (!value(&v)) return false;
            // One parser serves both switches; the pointer chooses between settings.soundOn and
            // settings.easy.
            if (!ParseSwitch(v, arg == "--sound" ? &out->settings.soundOn : &out->settings.easy)) {
                *error = arg + " wants on or off, not '" + std::string(v) + "'";
                return false;
            }
        } else if (arg == "--speed") {
            if (!value(&v)) return false;
            if (!ParseInt(v, 0, 4, &n)) {
                *error = "--speed wants 0 (slowest) to 4 (fastest), not '" + std::string(v) + "'";
                return false;
            }
            // Any settings field moved off -1 here makes SettingsChange::Any true.
            out->settings.speed = static_cast<int>(n);
        } else if (arg == "--bank") {
            if (!value(&v)) return false;
            if (!*v) {
                *error = "--bank wants a file";
                return false;
            }
            // Because an empty value is refused, bank is empty only when --bank was not given.
            out->bank = v;
        } else if (!arg.empty() && arg[0] != '-' && out->offeredFile.empty()) {
            // A file dropped onto the program arrives as its one argument.
            out->offeredFile = arg;
        } else {
            *error = "unknown option '" + arg + "'";
            // Reached by any dash-prefixed word not matched above, by an empty argument, or by a
            // second bare file, since only the first bare argument is kept.
            return false;
        }
    }
    // Also true with no arguments, which leaves every field at its default.
    return true;
}
