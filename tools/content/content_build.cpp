/*
 * Turns a world folder of text sources into the parts of the data file plus separate BMP pictures.
 * BuildContent drives a Builder in a fixed order. It loads tile art and the three maps, then the
 * tables, then the scripts, and only then cross-checks them: map cells against scripts, chests and
 * warps, scripted battles against defined enemies, and script layout against item name lengths.
 * All problems land in one ErrorList, and the data file is assembled only when that list is empty.
 * Art is taken from the world folder first and then from an optional fallback folder, except
 * tiles.
 */
#include "content_build.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <set>

#include "data/files/data_files.h"
#include "map_source.h"
#include "script_source.h"
#include "tables.h"

namespace {

// Any successful stat counts, so a directory also exists here.
bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Holds everything the load steps parse so the checks and output steps can share it. loaded and
// haveScript record which maps and scripts were read; checks skip unloaded maps and report missing
// scripts.
struct Builder {
    const BuildOptions& opt;
    ErrorList* errors;
    ArtFile tiles;
    MapSource maps[3];
    Tables tables;
    ScriptSource scripts[kScriptCount];
    bool haveScript[kScriptCount] = {};
    bool loaded[3] = {};

    std::string WorldPath(const std::string& rel) const { return opt.world + "/" + rel; }
    std::string ArtPath(const std::string& name) const {
        std::string own = WorldPath("art/" + name);
        // The world's own file wins, and the fallback is used only when that file is absent and a
        // fallback is set. With no fallback, a missing file is reported under the world path.
        if (Exists(own) || opt.artFallback.empty()) return own;
        return opt.artFallback + "/art/" + name;
    }

    bool Lines(const std::string& path, std::vector<std::string>* lines) {
        return ReadSourceLines(path, lines, errors);
    }

    void LoadMaps() {
        // Tiles belong to the maps that use them, so they never fall back.
        LoadArt(WorldPath("art/tiles.txt"), &tiles, errors);
        for (int m = 0; m < 3; ++m) {
            std::vector<std::string> lines;
            std::string path = WorldPath("maps/map" + std::to_string(m) + ".txt");
            // A map is marked loaded once its lines are read, even if ParseMap then reports
            // errors. A map that can't be read stays unloaded, and the cell and warp checks skip
            // it.
            if (Lines(path, &lines)) {
                ParseMap(path, lines, tiles, &maps[m], errors);
                loaded[m] = true;
            }
        }
    }

    void LoadTables() {
        std::vector<std::string> lines;
        // Items and enemies are required; a missing file is reported through Lines.
        if (Lines(WorldPath("tables/items.tsv"), &lines))
            ParseItems(WorldPath("tables/items.tsv"), lines, &tables, errors);
        std::string chests = WorldPath("tables/chests.tsv");
        // A world without chests needs no chest table.
        if (Exists(chests) && Lines(chests, &lines)) ParseChests(chests, lines, &tables, errors);
        if (Lines(WorldPath("tables/enemies.tsv"), &lines))
            ParseEnemies(WorldPath("tables/enemies.tsv"), lines, &tables, errors);
    }

    void LoadScripts() {
        for (int n = 0; n < kScriptCount; ++n) {
            char name[32];
            // Script n lives in a two-digit file, so script 7 is scripts/07.txt. Absent files are
            // skipped without an error.
            std::snprintf(name, sizeof name, "scripts/%02d.txt", n);
            std::string path = WorldPath(name);
            if (!Exists(path)) continue;
            std::vector<std::string> lines;
            if (!Lines(path, &lines)) continue;
            ParseScript(path, lines, n, &scripts[n], errors);
            // haveScript is set even when parsing reported errors, so later checks still examine a
            // partly parsed script.
            CheckScriptFlow(scripts[n], errors);
            haveScript[n] = true;
        }
        // Only script 0 must exist.
        if (!haveScript[0])
            errors->Add(WorldPath("scripts/00.txt"), 0, "missing: script 0 opens every new game");
    }

    void CheckLayout() {
        int itemBytes[64];
        // strnlen caps each item name at 32 bytes when it has no terminator, and these byte
        // lengths are what CheckScriptLayout checks scripts against.
        for (int n = 0; n < 64; ++n) itemBytes[n] = static_cast<int>(strnlen(tables.itemName[n], 32));
        for (int n = 0; n < kScriptCount; ++n)
            if (haveScript[n]) CheckScriptLayout(scripts[n], itemBytes, errors);
    }

    void CheckBattles() {
        // The scripted battle codes and the enemies they bring.
        static const std::map<int, int> kBattleEnemy = {{97, 61}, {99, 62}, {98, 63}, {1, 27},
                                                        {2, 25},  {3, 60},  {4, 24},  {5, 26}};
        for (int n = 0; n < kScriptCount; ++n) {
            if (!haveScript[n]) continue;
            for (const ScriptPage& page : scripts[n].pages) {
                // Walks each page as a stream of commands, reading the first four bytes of each
                // little-endian. The walk stops once fewer than 12 bytes remain.
                for (size_t pos = 0; pos + 12 <= page.bytes.size();) {
                    int32_t code = static_cast<int32_t>(page.bytes[pos] | page.bytes[pos + 1] << 8 |
                                                        page.bytes[pos + 2] << 16 |
                                                        static_cast<uint32_t>(page.bytes[pos + 3]) << 24);
                    // Only pages of kind kShown are checked for battles.
                    if (code == kOpBattle && page.kind == ScriptPage::kShown) {
                        // The battle number is the signed byte at offset 5. Numbers missing from
                        // kBattleEnemy are not checked.
                        int b = static_cast<int8_t>(page.bytes[pos + 5]);
                        auto it = kBattleEnemy.find(b);
                        if (it != kBattleEnemy.end() && !tables.enemyDefined[it->second])
                            errors->Add(scripts[n].file, page.line,
                                        "a battle on this page brings enemy " + std::to_string(it->second) +
                                            ", which tables/enemies.tsv does not define");
                    }
                    // Every code not listed as long or short advances by 2 bytes.
                    bool isLong =
                        code == kOpProgress || (code >= kOpColour && code <= kOpEvent && code != kOpHeroName);
                    bool isShort = code == kOpNewLine || code == kOpWait || code == kOpHeroName;
                    pos += isLong ? 12 : isShort ? 4 : 2;
                }
            }
        }
    }

    void CheckCells() {
        for (int m = 0; m < 3; ++m) {
            if (!loaded[m]) continue;
            const MapSource& map = maps[m];
            // Open cells near the edge are reported once per source line.
            std::map<int, std::string> edgeCells;
            for (int x = 0; x < kMapSize; ++x) {
                for (int y = 0; y < kMapSize; ++y) {
                    uint8_t c = map.cell[x][y];
                    // After masking, 16..47 are talk targets for scripts 0..31, so low = 20 needs
                    // script 4.
                    int low = c & 0x7F;
                    int line = map.line[x][y];
                    std::string at = " at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
                    if (!(c & kBlocked) && (x < 6 || x > 57 || y < 4 || y > 59))
                        edgeCells[line] += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
                    if (low >= 16 && low <= 47 && !haveScript[low - 16])
                        errors->Add(map.file, line,
                                    "talk target" + at + " needs script " + std::to_string(low - 16) +
                                        " (scripts/" + (low - 16 < 10 ? "0" : "") + std::to_string(low - 16) +
                                        ".txt)");
                    // Upper-case cells are step-on triggers tested on the unmasked byte: 'A' (65)
                    // needs script 32 and 'Z' needs script 57.
                    if (c >= 'A' && c <= 'Z' && !haveScript[c - 33])
                        errors->Add(map.file, line,
                                    std::string("step-on cell '") + static_cast<char>(c) + "'" + at +
                                        " needs script " + std::to_string(c - 33) + " (scripts/" +
                                        std::to_string(c - 33) + ".txt)");
                    // Lower-case cells are chests, with 'a' meaning chest 0 in the chest table.
                    if (c >= 'a' && c <= 'z' && !tables.chestDefined[c - 'a'])
                        errors->Add(map.file, line,
                                    std::string("chest '") + static_cast<char>(c) + "'" + at +
                                        " has no contents in tables/chests.tsv");
                    // Codes 9 and 127 are warps, checked against their partner map.
                    if (c == 9 || c == 127) CheckWarp(m, x, y, c);
                }
            }
            // The view shows six cells left and right and four above and
            // below the hero; it must never leave the picture.
            for (const auto& [line, cells] : edgeCells)
                errors->Add(map.file, line,
                            "open cells too near the edge (the hero must stay six columns and four rows "
                            "away):" +
                                cells);
        }
        // The start cell is checked only when map 2 loaded.
        if (loaded[2] && maps[2].cell[54][55] & kBlocked)
            errors->Add(maps[2].file, maps[2].line[54][55],
                        "the hero starts on map 2 at (54, 55), which is blocked");
    }

    void CheckWarp(int m, int x, int y, uint8_t c) {
        const MapSource& map = maps[m];
        std::string at = " at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        int other = -1;
        // Code 9 links maps 0 and 1, and 127 links maps 0 and 2, so a 127 on map 1 has no partner
        // map and is misplaced.
        if (c == 9) other = m == 0 ? 1 : m == 1 ? 0 : -1;
        if (c == 127) other = m == 0 ? 2 : m == 2 ? 0 : -1;
        if (other < 0) {
            errors->Add(map.file, map.line[x][y],
                        "warp code " + std::to_string(c) + at + " does not belong on map " +
                            std::to_string(m) +
                            (c == 9 ? " (9 joins maps 0 and 1)" : " (127 joins maps 0 and 2)"));
            return;
        }
        // A partner is required only when the other map loaded, and it must hold the same code at
        // the same (x, y). Both maps run this check, so a one-sided warp is reported from
        // whichever side has the code.
        if (loaded[other] && maps[other].cell[x][y] != c)
            errors->Add(map.file, map.line[x][y],
                        "warp" + at + " has no partner: map " + std::to_string(other) +
                            " needs an open cell of code " + std::to_string(c) + " at the same place");
    }

    // Paints a named square picture into a sheet; false when the art lacks it.
    bool PutCell(Picture* sheet, const ArtFile& art, const std::string& path, const std::string& name,
                 int size, int px, int py) {
        auto it = art.pictures.find(name);
        if (it == art.pictures.end()) return false;
        // Returns true even when NeedPicture rejects the size, so callers treat a wrongly sized
        // picture as present. Its size error is already recorded.
        const Picture* pic = NeedPicture(art, path, name, size, size, errors);
        if (pic) Blit(*pic, sheet, px, py);
        return true;
    }

    std::vector<uint8_t> Bmp(const Picture& pic, int bits, const std::string& what, const std::string& file,
                             int line) {
        std::vector<uint8_t> out;
        std::string err;
        // The message names the bit depth's colour limit, for example 16 colours at 4 bits. The
        // bytes are returned anyway, but BuildContent fails on the recorded error.
        if (!WriteBmp(pic.w, pic.h, pic.px.data(), bits, &out, &err))
            errors->Add(file, line,
                        what + ": " + err + " (at most " + std::to_string(1 << bits) + " colours)");
        return out;
    }

    Picture IconSheet() {
        Picture sheet = BlankPicture(kSheetSize, kSheetSize);
        ArtFile art;
        std::string path = ArtPath("icons.txt");
        LoadArt(path, &art, errors);
        // Icons fill an 8-wide grid of kIconSize squares: icon n sits at cell column n % 8 and row
        // n / 8, so icon 10 is at (2, 1).
        for (int n = 0; n < 64; ++n) {
            std::string name = "icon" + std::to_string(n);
            bool put = PutCell(&sheet, art, path, name, kIconSize, kIconSize * (n % 8), kIconSize * (n / 8));
            // The three slots from kNoneIconBase belong to none1..none3. An iconN drawn there is
            // reported and then covered if the matching none picture exists.
            if (put && n >= kNoneIconBase && n < kNoneIconBase + 3)
                errors->Add(path, art.pictures[name].line,
                            name + " lies where none" + std::to_string(n - kNoneIconBase + 1) + " goes");
        }
        for (int k = 0; k < 3; ++k) {
            int n = kNoneIconBase + k;
            PutCell(&sheet, art, path, "none" + std::to_string(k + 1), kIconSize, kIconSize * (n % 8),
                    kIconSize * (n / 8));
        }
        return sheet;
    }

    Picture EnemySheet() {
        Picture sheet = BlankPicture(kSheetSize, kSheetSize);
        ArtFile art;
        std::string path = ArtPath("enemies.txt");
        LoadArt(path, &art, errors);
        // Boss b's 64 x 64 picture stands at (64 * (b - 60), 192) and covers
        // the cells of enemies 50..55 and 58..63.
        std::set<int> covered;
        for (int b = kFirstBoss; b < kFirstBoss + 3; ++b) {
            if (!art.pictures.count("boss" + std::to_string(b))) continue;
            // Each present boss claims two cell columns from bx in rows 6 and 7, stored as cell
            // numbers r * 8 + c.
            int bx = kBossSize * (b - 60) / kIconSize;
            for (int r = 6; r < 8; ++r)
                for (int c = bx; c < bx + 2; ++c) covered.insert(r * 8 + c);
        }
        for (const std::string& name : art.order) {
            long n = 0;
            // Only names of 'enemy' followed by a number are placed, in file order; other names
            // are ignored here.
            if (name.rfind("enemy", 0) == 0 && ParseInt(name.substr(5), 0, 1000, &n)) {
                const Picture& p = art.pictures[name];
                if (n > 63) {
                    errors->Add(path, p.line, "the enemy sheet holds pictures of enemies 0..63 only");
                    continue;
                }
                if (covered.count(static_cast<int>(n))) {
                    errors->Add(path, p.line, name + " lies under a boss picture");
                    continue;
                }
                PutCell(&sheet, art, path, name, kIconSize, kIconSize * (n % 8), kIconSize * (n / 8));
            }
        }
        // Bosses are painted last, over anything else in their area.
        for (int b = kFirstBoss; b < kFirstBoss + 3; ++b)
            PutCell(&sheet, art, path, "boss" + std::to_string(b), kBossSize, kBossSize * (b - 60), 192);
        return sheet;
    }

    void BuiltinPictures(BuildResult* result, const Picture& map0) {
        auto add = [&](const std::string& name, std::vector<uint8_t> bytes) {
            result->pictures.push_back({name, std::move(bytes)});
        };
        {
            ArtFile art;
            std::string path = ArtPath("heroes.txt");
            LoadArt(path, &art, errors);
            for (int h = 0; h < 3; ++h) {
                std::string name = "hero" + std::to_string(h);
                // Each built-in picture comes from its own art file at a fixed size. A missing or
                // wrongly sized one adds an error and is left out.
                if (const Picture* p = NeedPicture(art, path, name, 32, 32, errors))
                    add(name + ".bmp", Bmp(*p, 24, name, path, p->line));
            }
        }
        {
            ArtFile art;
            std::string path = ArtPath("strip.txt");
            LoadArt(path, &art, errors);
            Picture strip = BlankPicture(96, 16);
            for (int t = 0; t < 6; ++t)
                if (const Picture* p = NeedPicture(art, path, "strip" + std::to_string(t), 16, 16, errors))
                    Blit(*p, &strip, 16 * t, 0);
            // The strip is always written; any missing tile leaves its 16 x 16 square black.
            add("strip.bmp", Bmp(strip, 24, "strip", path, 0));
        }
        // The old map is derived from map 0's picture. It is written at 4 bits, which holds the 16
        // colours MakeOldMap reduces to.
        add("oldmap.bmp", Bmp(MakeOldMap(map0), 4, "old map", maps[0].file, 0));
        {
            ArtFile art;
            std::string path = ArtPath("title.txt");
            LoadArt(path, &art, errors);
            // The title is 576 x 384 at 8 bits, and the ending below is 260 x 280 at 4 bits.
            if (const Picture* p = NeedPicture(art, path, "title", 576, 384, errors))
                add("title.bmp", Bmp(*p, 8, "title", path, p->line));
        }
        {
            ArtFile art;
            std::string path = ArtPath("ending.txt");
            LoadArt(path, &art, errors);
            if (const Picture* p = NeedPicture(art, path, "ending", 260, 280, errors))
                add("ending.bmp", Bmp(*p, 4, "ending", path, p->line));
        }
    }
};

}  // namespace

// Averages each map cell to one colour, cuts those averages down to at most 16 colours, and draws
// each cell as a 4 x 4 block of a 256 x 256 picture. map0 must cover kMapSize cells of kTileSize
// pixels each way.
Picture MakeOldMap(const Picture& map0) {
    const int cells = kMapSize;
    std::vector<uint32_t> average(cells * cells);
    for (int y = 0; y < cells; ++y) {
        for (int x = 0; x < cells; ++x) {
            uint32_t sum[3] = {0, 0, 0};
            for (int dy = 0; dy < kTileSize; ++dy)
                for (int dx = 0; dx < kTileSize; ++dx) {
                    uint32_t c = map0.At(x * kTileSize + dx, y * kTileSize + dy);
                    sum[0] += (c >> 16) & 0xFF;
                    sum[1] += (c >> 8) & 0xFF;
                    sum[2] += c & 0xFF;
                }
            const uint32_t n = kTileSize * kTileSize;
            // Adding n / 2 rounds to the nearest value: 4 pixels summing to 10 give (10 + 2) / 4 =
            // 3 rather than 2.
            average[y * cells + x] =
                ((sum[0] + n / 2) / n) << 16 | ((sum[1] + n / 2) / n) << 8 | (sum[2] + n / 2) / n;
        }
    }
    // Median cut: split the box with the widest channel range at its median
    // until there are 16 boxes; each colour becomes its box's mean.
    std::vector<std::vector<uint32_t>> boxes{average};
    auto channel = [](uint32_t c, int k) { return static_cast<int>((c >> (16 - 8 * k)) & 0xFF); };
    auto range = [&](const std::vector<uint32_t>& box, int* widest) {
        // best starts at -1, so even a single-colour box names a widest channel with range 0. Ties
        // keep the earlier channel, red before green before blue.
        int best = -1;
        for (int k = 0; k < 3; ++k) {
            int lo = 255, hi = 0;
            for (uint32_t c : box) {
                lo = std::min(lo, channel(c, k));
                hi = std::max(hi, channel(c, k));
            }
            if (hi - lo > best) {
                best = hi - lo;
                *widest = k;
            }
        }
        return best;
    };
    while (boxes.size() < 16) {
        int pick = -1, pickRange = 0, pickChannel = 0;
        // The box with the largest range is split. Ties keep the earlier box, and a box with range
        // 0 is never picked.
        for (size_t b = 0; b < boxes.size(); ++b) {
            int ch = 0, r = range(boxes[b], &ch);
            if (r > pickRange) {
                pick = static_cast<int>(b);
                pickRange = r;
                pickChannel = ch;
            }
        }
        if (pick < 0) break;  // every box holds a single colour
        std::vector<uint32_t>& box = boxes[pick];
        std::stable_sort(box.begin(), box.end(), [&](uint32_t a, uint32_t b) {
            return channel(a, pickChannel) < channel(b, pickChannel);
        });
        size_t mid = box.size() / 2;
        // Keep equal values together so both halves differ.
        while (mid > 0 && channel(box[mid - 1], pickChannel) == channel(box[mid], pickChannel)) --mid;
        // If moving down reaches 0, the search goes upward instead. For channel values 5,5,5,9,
        // mid starts at 2, drops to 0, then climbs to 3, splitting 5,5,5 from 9.
        if (mid == 0) {
            mid = box.size() / 2;
            while (mid < box.size() && channel(box[mid - 1], pickChannel) == channel(box[mid], pickChannel))
                ++mid;
        }
        std::vector<uint32_t> upper(box.begin() + static_cast<long>(mid), box.end());
        box.resize(mid);
        boxes.push_back(std::move(upper));
    }
    // Identical averages always share a box, because splits fall between distinct channel values.
    // So every average maps to exactly one rounded box mean.
    std::map<uint32_t, uint32_t> reduced;
    for (const auto& box : boxes) {
        uint64_t sum[3] = {0, 0, 0};
        for (uint32_t c : box)
            for (int k = 0; k < 3; ++k) sum[k] += static_cast<uint64_t>(channel(c, k));
        uint64_t n = box.size();
        uint32_t mean = static_cast<uint32_t>((sum[0] + n / 2) / n) << 16 |
                        static_cast<uint32_t>((sum[1] + n / 2) / n) << 8 |
                        static_cast<uint32_t>((sum[2] + n / 2) / n);
        for (uint32_t c : box) reduced[c] = mean;
    }
    Picture out = BlankPicture(256, 256);
    for (int y = 0; y < cells; ++y)
        for (int x = 0; x < cells; ++x)
            for (int dy = 0; dy < 4; ++dy)
                for (int dx = 0; dx < 4; ++dx)
                    out.Set(x * 4 + dx, y * 4 + dy, reduced[average[y * cells + x]]);
    return out;
}

bool BuildContent(const BuildOptions& opt, BuildResult* result, ErrorList* errors) {
    // opt and errors are bound; every other member starts empty.
    Builder b{opt, errors, {}, {}, {}, {}, {}, {}};
    b.LoadMaps();
    b.LoadTables();
    b.LoadScripts();
    // Checks run only after all loading because they cross-reference maps, tables and scripts.
    b.CheckCells();
    b.CheckBattles();
    b.CheckLayout();

    KtParts parts;
    GAME_DATA_ST& head = parts.head;
    // Maps, item names, chest contents and enemies are copied bytewise into the header, so the
    // Builder arrays must share the header's layouts.
    for (int m = 0; m < 3; ++m) std::memcpy(head.map[m], b.maps[m].cell, sizeof head.map[m]);
    std::memcpy(head.itemName, b.tables.itemName, sizeof head.itemName);
    std::memcpy(head.chestContents, b.tables.chestContents, sizeof head.chestContents);
    std::memcpy(head.enemy, b.tables.enemy, sizeof head.enemy);
    head.fanQuestionCount = opt.fanCount;
    head.generalQuestionCount = opt.generalCount;
    std::string err;
    if (!CheckQuestionCounts(head, &err)) errors->Add("question counts", 0, err);

    // Picture parts are still built when errors exist, so art errors are reported in the same run.
    for (int m = 0; m < 3; ++m)
        parts.pictures[m] = b.Bmp(b.maps[m].picture, 24, "map picture", b.maps[m].file, 0);
    Picture icons = b.IconSheet();
    parts.pictures[3] = b.Bmp(icons, 24, "icon sheet", b.ArtPath("icons.txt"), 0);
    Picture enemies = b.EnemySheet();
    parts.pictures[4] = b.Bmp(enemies, 24, "enemy sheet", b.ArtPath("enemies.txt"), 0);

    // Each script owns a fixed slot at n * kScriptAreaSize in a zeroed block, so an absent script
    // leaves its slot all zero.
    parts.scripts.assign(kKtScriptBlockSize, 0);
    for (int n = 0; n < kScriptCount; ++n)
        if (b.haveScript[n]) WriteScriptArea(b.scripts[n], parts.scripts.data() + kScriptAreaSize * n);

    if (!opt.ktOnly) b.BuiltinPictures(result, b.maps[0].picture);
    // result->ktDat is set only when no error was recorded, although built-in pictures may already
    // be in result.
    if (!errors->empty()) return false;
    if (!BuildKtDat(parts, &result->ktDat, &err)) {
        errors->Add("KT.DAT", 0, err);
        return false;
    }
    return true;
}
