/*
 * Reads the item, chest and enemy tables from tab-separated lines into a Tables record and writes
 * a game data head back out as the same text. ForEachRow strips comments, trims fields, skips a
 * column-naming first line and passes each data row, with its 1-based line number, to the parser's
 * callback. Each parser checks columns and ranges, reports problems to the ErrorList and skips
 * that row. A defined-flag per slot reports duplicates, but the later row still overwrites. The
 * writers emit a '#' header line and skip empty slots, so their output parses back.
 */
#include "tables.h"

#include <cstring>

#include "data/files/sjis.h"

namespace {

// The data lines of a table: comments and blank lines dropped, and a first
// line that names the columns (its first field not a number) skipped.
template <typename Fn>
void ForEachRow(const std::vector<std::string>& lines, Fn fn) {
    // Only the first non-blank, non-comment line can be taken as a header.
    bool first = true;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        size_t hash = line.find('#');
        if (hash != std::string::npos) line = line.substr(0, hash);
        // A line that is only a comment or whitespace is dropped here, before it can count as the
        // first row.
        if (Trim(line).empty()) continue;
        std::vector<std::string> fields = SplitTabs(line);
        for (std::string& f : fields) f = Trim(f);
        // A comment after a tab leaves an empty last field behind.
        while (fields.size() > 1 && fields.back().empty()) fields.pop_back();
        long dummy = 0;
        // A single lowercase letter is kept as data because chest rows begin with one. For
        // example, "number<TAB>name" is skipped, while "a<TAB>5" and "3<TAB>Sword" are read.
        bool header = first && !ParseInt(fields[0], -1000000, 1000000, &dummy) &&
                      !(fields[0].size() == 1 && fields[0][0] >= 'a' && fields[0][0] <= 'z');
        first = false;
        if (header) continue;
        // i is the index into the whole file, so error messages point at the real line even after
        // skipped ones.
        fn(static_cast<int>(i) + 1, fields);
    }
}

// strnlen stops at the first NUL or at size, so a name that fills its whole field without a
// terminator still converts.
std::string Field(const char* s, size_t size) { return SjisToUtf8(std::string(s, strnlen(s, size))); }

}  // namespace

void ParseItems(const std::string& file, const std::vector<std::string>& lines, Tables* out,
                ErrorList* errors) {
    ForEachRow(lines, [&](int line, const std::vector<std::string>& f) {
        long n = 0;
        if (f.size() != 2 || !ParseInt(f[0], 0, 63, &n)) {
            errors->Add(file, line, "expected 'NUMBER<TAB>NAME' with a number 0..63");
            return;
        }
        std::string sjis, why;
        if (!ToSjis(f[1], &sjis, &why)) {
            errors->Add(file, line, "item " + std::to_string(n) + ": " + why);
            return;
        }
        // Weapon and armour names are copied into the hero's 16-byte fields,
        // and the status window shows them right-aligned in ten bytes: a
        // longer one runs out of its panel.
        size_t limit = (n >= 32 && n <= 55) ? 10 : 31;
        if (sjis.size() > limit) {
            errors->Add(file, line,
                        std::string(n >= 32 && n <= 47   ? "weapon"
                                    : n >= 48 && n <= 55 ? "armour"
                                                         : "item") +
                            " name " + Quote(f[1]) + " is " + std::to_string(sjis.size()) +
                            " bytes, at most " + std::to_string(limit));
            return;
        }
        // A duplicate is reported but not rejected; the later name replaces the earlier one.
        if (out->itemDefined[n]) errors->Add(file, line, "item " + std::to_string(n) + " named twice");
        out->itemDefined[n] = true;
        // Clearing all 32 bytes first drops any tail of a longer earlier name, and the size limits
        // of 10 or 31 always leave a NUL after the copied name.
        std::memset(out->itemName[n], 0, 32);
        std::memcpy(out->itemName[n], sjis.data(), sjis.size());
    });
}

void ParseChests(const std::string& file, const std::vector<std::string>& lines, Tables* out,
                 ErrorList* errors) {
    ForEachRow(lines, [&](int line, const std::vector<std::string>& f) {
        long item = 0;
        if (f.size() != 2 || f[0].size() != 1 || f[0][0] < 'a' || f[0][0] > 'z' ||
            !ParseInt(f[1], 1, 63, &item)) {
            errors->Add(file, line, "expected 'LETTER<TAB>ITEM' with a letter a..z and an item 1..63");
            return;
        }
        // Maps 'a'..'z' to slots 0..25.
        int k = f[0][0] - 'a';
        if (out->chestDefined[k]) errors->Add(file, line, "chest " + f[0] + " filled twice");
        out->chestDefined[k] = true;
        out->chestContents[k] = static_cast<int8_t>(item);
    });
}

void ParseEnemies(const std::string& file, const std::vector<std::string>& lines, Tables* out,
                  ErrorList* errors) {
    static const char* const kColumns[] = {"level",   "maxHp",  "exp",    "dropItem", "dropDivisor",
                                           "defence", "skill1", "skill2", "skill3",   "skill4"};
    // Lower bounds keep the formulas sound: the attack base is level x 4 + 4
    // and the hit-point bar divides by maxHp, the drop roll by dropDivisor.
    static const long kMin[] = {1, 1, 0, 0, 1, 0, 0, 0, 0, 0};
    static const long kMax[] = {99, 9999, 32767, 63, 32767, 32767, 6, 6, 6, 6};
    ForEachRow(lines, [&](int line, const std::vector<std::string>& f) {
        long n = 0;
        // Twelve columns are the number, the name and the ten values in kColumns order.
        if (f.size() != 12 || !ParseInt(f[0], 0, 127, &n)) {
            errors->Add(file, line,
                        "expected 12 columns: number name level maxHp exp dropItem dropDivisor defence "
                        "skill1..skill4, with a number 0..127");
            return;
        }
        // Zero-initialised, so the name's unused bytes are NULs and the fields not set below stay
        // zero.
        ENEMY_ST e{};
        std::string sjis, why;
        if (!ToSjis(f[1], &sjis, &why)) {
            errors->Add(file, line, "enemy " + std::to_string(n) + ": " + why);
            return;
        }
        // The 15-byte limit leaves a terminating NUL in the 16-byte name field that WriteEnemies
        // reads.
        if (sjis.empty() || sjis.size() > 15) {
            errors->Add(file, line, "enemy name " + Quote(f[1]) + " must be 1..15 bytes");
            return;
        }
        std::memcpy(e.name, sjis.data(), sjis.size());
        long v[10];
        for (int k = 0; k < 10; ++k) {
            // Value column k sits at field k + 2, after the number and name. Every kMax fits in
            // int16_t, so the casts below cannot wrap.
            if (!ParseInt(f[k + 2], kMin[k], kMax[k], &v[k])) {
                errors->Add(file, line,
                            "enemy " + std::to_string(n) + ": " + kColumns[k] + " " + Quote(f[k + 2]) +
                                " must be " + std::to_string(kMin[k]) + ".." + std::to_string(kMax[k]));
                return;
            }
        }
        e.level = static_cast<int16_t>(v[0]);
        e.maxHp = static_cast<int16_t>(v[1]);
        e.exp = static_cast<int16_t>(v[2]);
        e.dropItem = static_cast<int16_t>(v[3]);
        e.dropDivisor = static_cast<int16_t>(v[4]);
        e.defence = static_cast<int16_t>(v[5]);
        for (int k = 0; k < 4; ++k) e.skills[k] = static_cast<int16_t>(v[6 + k]);
        if (out->enemyDefined[n]) errors->Add(file, line, "enemy " + std::to_string(n) + " defined twice");
        out->enemyDefined[n] = true;
        out->enemy[n] = e;
    });
}

std::string WriteItems(const GAME_DATA_ST& head) {
    std::string out = "# number\tname\n";
    for (int n = 0; n < 64; ++n)
        if (head.itemName[n][0]) out += std::to_string(n) + "\t" + Field(head.itemName[n], 32) + "\n";
    return out;
}

std::string WriteChests(const GAME_DATA_ST& head) {
    std::string out = "# letter\titem\n";
    for (int k = 0; k < 26; ++k)
        if (head.chestContents[k])
            out += std::string(1, static_cast<char>('a' + k)) + "\t" + std::to_string(head.chestContents[k]) +
                   "\n";
    return out;
}

std::string WriteEnemies(const GAME_DATA_ST& head) {
    std::string out =
        "# number\tname\tlevel\tmaxHp\texp\tdropItem\tdropDivisor\tdefence\tskill1\tskill2\tskill3\tskill4\n";
    for (int n = 0; n < 128; ++n) {
        const ENEMY_ST& e = head.enemy[n];
        ENEMY_ST zero{};
        // An all-zero record counts as undefined. A parsed enemy always has a non-empty name, so
        // no parsed entry is skipped here.
        if (std::memcmp(&e, &zero, sizeof e) == 0) continue;
        out += std::to_string(n) + "\t" + Field(e.name, 16);
        // Values follow the header's column order, which is the order ParseEnemies reads them back
        // in.
        for (int v : {e.level, e.maxHp, e.exp, e.dropItem, e.dropDivisor, e.defence, e.skills[0], e.skills[1],
                      e.skills[2], e.skills[3]})
            out += "\t" + std::to_string(v);
        out += "\n";
    }
    return out;
}
