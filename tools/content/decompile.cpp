/*
 * Turns a parsed KT.DAT back into the text sources that the content build reads. The three map
 * pictures are cut into 16 x 16 blocks; identical blocks share one tile name, and each distinct
 * pair of tile and cell byte gets one legend symbol per map. The icon and enemy sheets are cut
 * back into named cells. The tables, the used script areas and the question counts follow. Work
 * stops at the first failure with its reason in err, so a failed run can leave some files already
 * written.
 */
#include "decompile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <map>

#include "art.h"
#include "bank/bank.h"
#include "bmp_read.h"
#include "content_build.h"
#include "data/files/data_files.h"
#include "map_source.h"
#include "script_source.h"
#include "tables.h"

namespace {

bool MakeDir(const std::string& path) { return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST; }

}  // namespace

bool DecompileKt(const std::vector<uint8_t>& ktDat, const std::string& outDir, std::string* err) {
    KtParts parts;
    if (!ParseKtDat(ktDat, &parts, err)) return false;
    // The empty entry makes outDir itself first, since the subfolders need it to exist.
    for (const char* sub : {"", "/art", "/maps", "/tables", "/scripts"}) {
        if (!MakeDir(outDir + sub)) {
            *err = outDir + sub + ": cannot be created";
            return false;
        }
    }
    const GAME_DATA_ST& head = parts.head;
    auto write = [&](const std::string& rel, const std::string& text) {
        return WriteTextFile(outDir + "/" + rel, text, err);
    };

    // Maps: the tiles are shared by all three maps.
    std::map<std::vector<uint32_t>, int> tileIndex;
    std::vector<Picture> tiles;
    std::string mapText[3];
    for (int m = 0; m < 3; ++m) {
        Picture pic;
        if (!ReadBmp(parts.pictures[m], &pic, err)) {
            *err = "KT.DAT picture " + std::to_string(m + 1) + ": " + *err;
            return false;
        }
        if (pic.w < kMapSize * kTileSize || pic.h < kMapSize * kTileSize) {
            *err = "KT.DAT picture " + std::to_string(m + 1) + " is smaller than 1024 x 1024";
            return false;
        }
        std::map<std::pair<int, int>, std::string> legend;
        std::string legendText = "legend\n", grid = "grid\n";
        for (int y = 0; y < kMapSize; ++y) {
            for (int x = 0; x < kMapSize; ++x) {
                Picture tile = Crop(pic, x * kTileSize, y * kTileSize, kTileSize, kTileSize);
                // insert keeps the existing index for a block already seen; added is true only for
                // a new block, which then takes the next index.
                auto [it, added] = tileIndex.insert({tile.px, static_cast<int>(tiles.size())});
                if (added) tiles.push_back(tile);
                // The cell bytes are indexed [x][y]. The low 7 bits become code= and the kBlocked
                // bit becomes the blocked word.
                uint8_t cell = head.map[m][x][y];
                auto key = std::make_pair(it->second, static_cast<int>(cell));
                auto sym = legend.find(key);
                // Symbols are numbered per map, in order of first appearance, scanning rows from
                // top to bottom.
                if (sym == legend.end()) {
                    std::string s = GeneratedSymbol(static_cast<int>(legend.size()));
                    sym = legend.insert({key, s}).first;
                    legendText += s + " tile=t" + std::to_string(it->second) +
                                  " code=" + std::to_string(cell & 0x7F) +
                                  ((cell & kBlocked) ? " blocked" : "") + "\n";
                }
                grid += sym->second;
            }
            grid += "\n";
        }
        mapText[m] = "# map " + std::to_string(m) + ", decompiled from KT.DAT\n" + legendText + grid;
    }
    std::vector<std::pair<std::string, const Picture*>> tileList;
    for (size_t t = 0; t < tiles.size(); ++t) tileList.push_back({"t" + std::to_string(t), &tiles[t]});
    if (!write("art/tiles.txt", WriteArt(tileList, "# map tiles, decompiled from KT.DAT\n"))) return false;
    for (int m = 0; m < 3; ++m)
        if (!write("maps/map" + std::to_string(m) + ".txt", mapText[m])) return false;

    // The icon and enemy sheets, cut back into their cells.
    Picture icons, enemies;
    if (!ReadBmp(parts.pictures[3], &icons, err) || !ReadBmp(parts.pictures[4], &enemies, err)) return false;
    if (icons.w != kSheetSize || icons.h != kSheetSize || enemies.w != kSheetSize ||
        enemies.h != kSheetSize) {
        *err = "KT.DAT: the icon and enemy sheets must be 256 x 256";
        return false;
    }
    std::vector<Picture> cells;
    // Pointers into cells go into list, so the vector must never reallocate: 64 icons, 52 enemies
    // and 3 bosses make 119, under the 200 reserved.
    cells.reserve(200);
    std::vector<std::pair<std::string, const Picture*>> list;
    for (int n = 0; n < 64; ++n) {
        cells.push_back(Crop(icons, kIconSize * (n % 8), kIconSize * (n / 8), kIconSize, kIconSize));
        // Icons 56, 57 and 58 are written as none1, none2 and none3.
        std::string name = (n >= kNoneIconBase && n < kNoneIconBase + 3)
                               ? "none" + std::to_string(n - kNoneIconBase + 1)
                               : "icon" + std::to_string(n);
        list.push_back({name, &cells.back()});
    }
    if (!write("art/icons.txt", WriteArt(list, "# item icons, decompiled from KT.DAT\n"))) return false;
    list.clear();
    for (int n = 0; n < 64; ++n) {
        int row = n / 8, col = n % 8;
        // Rows 6 and 7 from column 2 on (x 64..255, y 192..255) hold the 64 x 64 boss pictures, so
        // those 12 cells are skipped.
        if (row >= 6 && col >= 2) continue;  // under the boss pictures
        cells.push_back(Crop(enemies, kIconSize * col, kIconSize * row, kIconSize, kIconSize));
        list.push_back({"enemy" + std::to_string(n), &cells.back()});
    }
    for (int b = kFirstBoss; b < kFirstBoss + 3; ++b) {
        // Boss 61 starts at x 64, boss 62 at x 128 and boss 63 at x 192, all at y 192.
        cells.push_back(Crop(enemies, kBossSize * (b - 60), 192, kBossSize, kBossSize));
        list.push_back({"boss" + std::to_string(b), &cells.back()});
    }
    if (!write("art/enemies.txt", WriteArt(list, "# enemy pictures, decompiled from KT.DAT\n"))) return false;

    if (!write("tables/items.tsv", WriteItems(head)) || !write("tables/chests.tsv", WriteChests(head)) ||
        !write("tables/enemies.tsv", WriteEnemies(head)))
        return false;
    for (int n = 0; n < kScriptCount; ++n) {
        const uint8_t* area = parts.scripts.data() + kScriptAreaSize * n;
        // A script area of all zero bytes gets no file.
        if (!AreaUsed(area)) continue;
        char name[32];
        std::snprintf(name, sizeof name, "scripts/%02d.txt", n);
        if (!write(name, DecompileScriptArea(area, n))) return false;
    }
    return write("counts.txt", CountsText(head.fanQuestionCount, head.generalQuestionCount));
}
