/*
 * Compiles one map source into its cell bytes, a source line per cell and the painted map picture.
 * Lines are read one by one: keyword lines switch between the legend and marks sections, a grid
 * line consumes the next 64 non-blank rows, and each row symbol is looked up in the legend
 * collected so far. Because the lookups happen as the grid is read, legend entries must come
 * before the grid, and marks written after the grid overwrite the cells and picture it set. Every
 * problem goes to errors and parsing carries on, so one run reports all of them.
 */
#include "map_source.h"

#include <map>

namespace {

// What a legend symbol stands for: the tile to paint and the cell byte, with the code in the low 7
// bits plus kBlocked.
struct LegendEntry {
    const Picture* tile = nullptr;
    uint8_t cell = 0;
};

// Reports and returns null when the name is missing from the tile art or its picture is not
// exactly 16 x 16, so callers can skip painting.
const Picture* FindTile(const ArtFile& tiles, const std::string& name, const std::string& file, int line,
                        ErrorList* errors) {
    auto it = tiles.pictures.find(name);
    if (it == tiles.pictures.end()) {
        errors->Add(file, line, "unknown tile " + Quote(name));
        return nullptr;
    }
    if (it->second.w != kTileSize || it->second.h != kTileSize) {
        errors->Add(file, line, "tile " + Quote(name) + " is not 16 x 16");
        return nullptr;
    }
    return &it->second;
}

// Cell (x, y) covers 16 pixels from 16x and from 16y, so cell (3, 2) starts at pixel (48, 32).
void PaintTile(const Picture& tile, MapSource* out, int x, int y) {
    Blit(tile, &out->picture, x * kTileSize, y * kTileSize);
}

}  // namespace

void ParseMap(const std::string& file, const std::vector<std::string>& lines, const ArtFile& tiles,
              MapSource* out, ErrorList* errors) {
    out->file = file;
    out->picture = BlankPicture(kMapSize * kTileSize, kMapSize * kTileSize);
    std::map<std::string, LegendEntry> legend;
    const Picture* chestTile = nullptr;
    // Kept apart from chestTile, which stays null when the named tile was rejected; a chest then
    // gets no picture but no second error.
    bool haveChestTile = false;
    enum { kHead, kLegend, kMarks } section = kHead;
    bool gridSeen = false;

    size_t i = 0;
    while (i < lines.size()) {
        int lineNo = static_cast<int>(i) + 1;
        std::vector<std::string> w = SplitWords(StripComment(lines[i]));
        ++i;
        if (w.empty()) continue;
        // Accepted in any section, and it does not change the section.
        if (w[0] == "chest_tile" && w.size() == 2) {
            chestTile = FindTile(tiles, w[1], file, lineNo, errors);
            haveChestTile = true;
            continue;
        }
        if (w[0] == "legend" && w.size() == 1) {
            section = kLegend;
            continue;
        }
        if (w[0] == "marks" && w.size() == 1) {
            section = kMarks;
            continue;
        }
        // The grid reads its rows straight from lines and advances i past them, so the main loop
        // resumes after the last row.
        if (w[0] == "grid" && w.size() == 1) {
            if (gridSeen) errors->Add(file, lineNo, "a second grid");
            gridSeen = true;
            for (int y = 0; y < kMapSize; ++y) {
                while (i < lines.size() && Trim(lines[i]).empty()) ++i;
                if (i >= lines.size()) {
                    errors->Add(file, lineNo, "the grid has " + std::to_string(y) + " rows, expected 64");
                    break;
                }
                int rowLine = static_cast<int>(i) + 1;
                // Only the first word of a row is used, and each UTF-8 character in it is one
                // column.
                std::vector<std::string> row = SplitWords(lines[i]);
                ++i;
                std::vector<std::string> symbols;
                if (!Utf8Chars(row[0], &symbols) || symbols.size() != kMapSize) {
                    errors->Add(file, rowLine,
                                "a grid row takes 64 symbols, found " + std::to_string(symbols.size()));
                    // A bad row still counts as one of the 64, and its cells keep what they held.
                    continue;
                }
                for (int x = 0; x < kMapSize; ++x) {
                    auto it = legend.find(symbols[x]);
                    if (it == legend.end()) {
                        errors->Add(
                            file, rowLine,
                            "unknown symbol " + Quote(symbols[x]) + " at column " + std::to_string(x));
                        // An unknown symbol leaves that cell's byte, line and picture as they
                        // were.
                        continue;
                    }
                    out->cell[x][y] = it->second.cell;
                    out->line[x][y] = rowLine;
                    if (it->second.tile) PaintTile(*it->second.tile, out, x, y);
                }
            }
            // After the grid the section resets, so later legend or mark lines need their own
            // header.
            section = kHead;
            continue;
        }

        if (section == kLegend) {
            std::vector<std::string> sym;
            if (!Utf8Chars(w[0], &sym) || sym.size() != 1) {
                errors->Add(file, lineNo, "a legend symbol is one character, found " + Quote(w[0]));
                continue;
            }
            LegendEntry e;
            bool haveTile = false, haveCode = false, good = true;
            for (size_t k = 1; k < w.size(); ++k) {
                long code = 0;
                if (w[k].rfind("tile=", 0) == 0) {
                    e.tile = FindTile(tiles, w[k].substr(5), file, lineNo, errors);
                    haveTile = true;
                    // A rejected tile spoils the entry, but the remaining words are still checked
                    // and their errors reported.
                    good = good && e.tile;
                } else if (w[k].rfind("code=", 0) == 0 && ParseInt(w[k].substr(5), 0, 127, &code)) {
                    // Codes are ORed in, so blocked may come before or after code= and both orders
                    // give the same byte.
                    e.cell = static_cast<uint8_t>(e.cell | code);
                    haveCode = true;
                } else if (w[k] == "blocked") {
                    e.cell |= kBlocked;
                } else {
                    errors->Add(file, lineNo,
                                "unknown legend word " + Quote(w[k]) + " (tile=NAME code=0..127 blocked)");
                    good = false;
                }
            }
            if (!haveTile || !haveCode) {
                errors->Add(file, lineNo, "a legend entry needs tile=NAME and code=N");
                good = false;
            }
            if (legend.count(w[0])) {
                errors->Add(file, lineNo, "symbol " + Quote(w[0]) + " defined twice");
                good = false;
            }
            // Only a good entry is stored; a repeated symbol keeps its first definition.
            if (good) legend[w[0]] = e;
            continue;
        }

        if (section == kMarks) {
            long x = 0, y = 0;
            if (w.size() < 4 || w.size() > 5 || !ParseInt(w[1], 0, kMapSize - 1, &x) ||
                !ParseInt(w[2], 0, kMapSize - 1, &y)) {
                errors->Add(file, lineNo, "expected 'chest|talk|step X Y WHAT [TILE]' with X and Y 0..63");
                continue;
            }
            const Picture* tile = nullptr;
            if (w.size() == 5) {
                tile = FindTile(tiles, w[4], file, lineNo, errors);
                // FindTile has already reported the bad tile.
                if (!tile) continue;
            }
            uint8_t cell = 0;
            if (w[0] == "chest") {
                if (w[3].size() != 1 || w[3][0] < 'a' || w[3][0] > 'z') {
                    errors->Add(file, lineNo, "a chest takes a letter a..z, found " + Quote(w[3]));
                    continue;
                }
                if (!tile) {
                    if (!haveChestTile) {
                        errors->Add(file, lineNo,
                                    "a chest without a tile: give chest_tile or a tile in the mark");
                        continue;
                    }
                    tile = chestTile;
                }
                // A chest cell holds its letter's byte, 97 for a up to 122 for z, without the
                // blocked bit.
                cell = static_cast<uint8_t>(w[3][0]);
            } else if (w[0] == "step") {
                if (w[3].size() != 1 || w[3][0] < 'A' || w[3][0] > 'Z') {
                    errors->Add(file, lineNo, "a step-on cell takes a letter A..Z, found " + Quote(w[3]));
                    continue;
                }
                // A step-on cell holds 65 for A up to 90 for Z.
                cell = static_cast<uint8_t>(w[3][0]);
            } else if (w[0] == "talk") {
                long script = 0;
                if (!ParseInt(w[3], 0, 31, &script)) {
                    errors->Add(file, lineNo, "a talk target takes a script 0..31, found " + Quote(w[3]));
                    continue;
                }
                // People and signs stand in the way; the examine key reaches
                // them from a neighbouring cell.
                cell = static_cast<uint8_t>(kBlocked | (16 + script));
            } else {
                errors->Add(file, lineNo, "unknown mark " + Quote(w[0]) + " (chest, talk or step)");
                continue;
            }
            // A mark replaces whatever the grid or an earlier mark put in the cell. A talk or step
            // mark with no tile leaves the picture untouched.
            out->cell[x][y] = cell;
            out->line[x][y] = lineNo;
            if (tile) PaintTile(*tile, out, static_cast<int>(x), static_cast<int>(y));
            continue;
        }
        errors->Add(file, lineNo,
                    "unexpected " + Quote(w[0]) + " (expected chest_tile, legend, grid or marks)");
    }
    if (!gridSeen) errors->Add(file, 0, "no grid");
}
