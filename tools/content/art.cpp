/*
 * Parses text pixel art into pictures and writes pictures back out as text, with small helpers to
 * copy and cut pixel blocks. ParseArt makes a single pass over the lines. A bare 'palette' line
 * opens a block of symbol-to-colour entries, and each 'picture' line is followed by its rows,
 * which are looked up in the palette built so far, so entries must come before the pictures that
 * use them. LoadArt wraps ParseArt and succeeds only when the parse added no errors. WriteArt
 * builds a fresh palette from the colours it meets and writes one symbol per pixel.
 */
#include "art.h"

#include <cstdio>
#include <unordered_map>

Picture BlankPicture(int w, int h, uint32_t colour) {
    Picture p;
    p.w = w;
    p.h = h;
    // The product is taken in size_t so a large w * h is not computed in int; every pixel starts
    // as colour.
    p.px.assign(static_cast<size_t>(w) * h, colour);
    return p;
}

namespace {

// Accepts exactly six hex digits in either case, so "ff8000" gives 0xFF8000. On failure *out is
// left untouched.
bool ParseColour(const std::string& s, uint32_t* out) {
    if (s.size() != 6) return false;
    uint32_t v = 0;
    for (char c : s) {
        int d = (c >= '0' && c <= '9')   ? c - '0'
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                         : -1;
        if (d < 0) return false;
        v = v * 16 + static_cast<uint32_t>(d);
    }
    *out = v;
    return true;
}

}  // namespace

// Errors are collected rather than ending the parse, so one pass reports every bad line. A picture
// with any bad row is not stored, and a picture drawn twice keeps its first drawing.
void ParseArt(const std::string& file, const std::vector<std::string>& lines, ArtFile* out,
              ErrorList* errors) {
    std::unordered_map<std::string, uint32_t> palette;
    bool inPalette = false;
    size_t i = 0;
    while (i < lines.size()) {
        // The 1-based number is taken before i moves on, because the picture branch below also
        // advances i over its rows.
        int lineNo = static_cast<int>(i) + 1;
        std::vector<std::string> w = SplitWords(StripComment(lines[i]));
        ++i;
        if (w.empty()) continue;
        // Only a lone 'palette' word opens the block; 'palette x' falls through and is reported as
        // an error.
        if (w[0] == "palette" && w.size() == 1) {
            inPalette = true;
            continue;
        }
        if (w[0] == "picture") {
            inPalette = false;
            long width = 0, height = 0, scale = 1;
            // Takes either four words or six with 'scale' in fifth place. Short-circuiting means
            // w[5] is read only when there are six words; sizes are bounded by 1 and 4096 and the
            // scale by 1 and 64.
            bool ok = (w.size() == 4 || (w.size() == 6 && w[4] == "scale")) &&
                      ParseInt(w[2], 1, 4096, &width) && ParseInt(w[3], 1, 4096, &height) &&
                      (w.size() == 4 || ParseInt(w[5], 1, 64, &scale));
            if (!ok) {
                errors->Add(file, lineNo, "expected 'picture NAME WIDTH HEIGHT [scale S]'");
                continue;
            }
            // Each symbol paints a scale x scale block, so width 12 at scale 4 gives 3 symbols per
            // row, while width 10 at scale 4 is rejected.
            if (width % scale != 0 || height % scale != 0) {
                errors->Add(file, lineNo, "width and height must be multiples of the scale");
                continue;
            }
            const std::string& name = w[1];
            // A duplicate is still parsed so its rows get checked, but the storing step below
            // keeps the first drawing.
            if (out->pictures.count(name))
                errors->Add(file, lineNo, "picture " + Quote(name) + " drawn twice");
            Picture pic = BlankPicture(static_cast<int>(width), static_cast<int>(height));
            pic.file = file;
            pic.line = lineNo;
            // Counts are in symbols: a 16 x 8 picture at scale 2 has 4 rows of 8 symbols.
            int cols = static_cast<int>(width / scale), rows = static_cast<int>(height / scale);
            bool good = true;
            for (int r = 0; r < rows; ++r) {
                // Rows are the next lines that are not blank; a row is its
                // first word, so a comment may follow it after a space.
                while (i < lines.size() && Trim(lines[i]).empty()) ++i;
                int rowLine = static_cast<int>(i) + 1;
                // Running out of lines is reported at the picture's own line, since there is no
                // row line to point at.
                if (i >= lines.size()) {
                    errors->Add(file, lineNo,
                                "picture " + Quote(name) + " has " + std::to_string(r) + " rows, expected " +
                                    std::to_string(rows));
                    good = false;
                    break;
                }
                // Rows skip StripComment, so '#' can be a symbol in the first word; only a
                // following word is checked for a comment.
                std::vector<std::string> rowWords = SplitWords(lines[i]);
                ++i;
                std::vector<std::string> symbols;
                if (!Utf8Chars(rowWords[0], &symbols)) {
                    errors->Add(file, rowLine, "row is not valid UTF-8");
                    good = false;
                    // Moving on to the next row keeps later rows checked while good stays false.
                    continue;
                }
                if (static_cast<int>(symbols.size()) != cols) {
                    errors->Add(file, rowLine,
                                "row of " + std::to_string(symbols.size()) + " symbols, expected " +
                                    std::to_string(cols));
                    good = false;
                    continue;
                }
                // A second word must start with '#'. Any other second word is an error, but the
                // row is still painted.
                if (rowWords.size() > 1 && rowWords[1][0] != '#') {
                    errors->Add(file, rowLine, "a picture row is one word of symbols");
                    good = false;
                }
                for (int c = 0; c < cols; ++c) {
                    auto it = palette.find(symbols[c]);
                    if (it == palette.end()) {
                        errors->Add(file, rowLine, "unknown symbol " + Quote(symbols[c]));
                        good = false;
                        // An unknown symbol is reported once per row, not once per cell.
                        break;
                    }
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx)
                            pic.Set(c * static_cast<int>(scale) + dx, r * static_cast<int>(scale) + dy,
                                    it->second);
                }
            }
            if (good && !out->pictures.count(name)) {
                out->pictures[name] = std::move(pic);
                out->order.push_back(name);
            }
            continue;
        }
        // Inside a palette block, each line must be one UTF-8 symbol and a six-digit colour.
        // Outside one, any other line is an error.
        if (inPalette) {
            std::vector<std::string> sym;
            uint32_t colour = 0;
            if (w.size() != 2 || !Utf8Chars(w[0], &sym) || sym.size() != 1 || !ParseColour(w[1], &colour)) {
                errors->Add(file, lineNo, "expected a palette entry 'SYMBOL RRGGBB'");
                continue;
            }
            // A redefined symbol is reported, and its later colour applies to the pictures that
            // follow.
            if (palette.count(w[0])) errors->Add(file, lineNo, "symbol " + Quote(w[0]) + " defined twice");
            palette[w[0]] = colour;
            continue;
        }
        errors->Add(file, lineNo, "expected 'palette' or 'picture', found " + Quote(w[0]));
    }
}

// Returns false if the file can't be read or if parsing added any error. Errors already in the
// list before the call don't count.
bool LoadArt(const std::string& path, ArtFile* out, ErrorList* errors) {
    std::vector<std::string> lines;
    if (!ReadSourceLines(path, &lines, errors)) return false;
    size_t before = errors->size();
    ParseArt(path, lines, out, errors);
    return errors->size() == before;
}

const Picture* NeedPicture(const ArtFile& art, const std::string& artPath, const std::string& name, int w,
                           int h, ErrorList* errors) {
    // On success the returned pointer refers into art.pictures, so it is valid only while art
    // lives unchanged.
    auto it = art.pictures.find(name);
    if (it == art.pictures.end()) {
        errors->Add(artPath, 0, "no picture " + Quote(name));
        return nullptr;
    }
    const Picture& p = it->second;
    if (p.w != w || p.h != h) {
        errors->Add(p.file, p.line,
                    "picture " + Quote(name) + " is " + std::to_string(p.w) + " x " + std::to_string(p.h) +
                        ", it must be " + std::to_string(w) + " x " + std::to_string(h));
        return nullptr;
    }
    return &p;
}

// Symbols are given out in order of first appearance across all pictures, row by row: the first
// new colour gets GeneratedSymbol(0), the next GeneratedSymbol(1). A single palette serves every
// picture.
std::string WriteArt(const std::vector<std::pair<std::string, const Picture*>>& pictures,
                     const std::string& heading) {
    std::unordered_map<uint32_t, std::string> symbolOf;
    std::string palette = "palette\n";
    for (const auto& [name, pic] : pictures) {
        for (uint32_t c : pic->px) {
            if (symbolOf.count(c)) continue;
            std::string s = GeneratedSymbol(static_cast<int>(symbolOf.size()));
            symbolOf[c] = s;
            char hex[8];
            // Only the low 24 bits are written, so any top byte in a pixel is dropped; hex holds
            // six digits plus the terminator.
            std::snprintf(hex, sizeof hex, "%06x", c & 0xFFFFFF);
            palette += s + " " + hex + "\n";
        }
    }
    std::string out = heading + palette;
    for (const auto& [name, pic] : pictures) {
        // Pictures are written without a scale, one symbol per pixel.
        out += "\npicture " + name + " " + std::to_string(pic->w) + " " + std::to_string(pic->h) + "\n";
        for (int y = 0; y < pic->h; ++y) {
            for (int x = 0; x < pic->w; ++x) out += symbolOf[pic->At(x, y)];
            out += "\n";
        }
    }
    return out;
}

// Pixels that land outside dst are skipped, so src may hang over any edge or start at negative
// coordinates.
void Blit(const Picture& src, Picture* dst, int x, int y) {
    for (int sy = 0; sy < src.h; ++sy)
        for (int sx = 0; sx < src.w; ++sx) {
            int dx = x + sx, dy = y + sy;
            if (dx >= 0 && dy >= 0 && dx < dst->w && dy < dst->h) dst->Set(dx, dy, src.At(sx, sy));
        }
}

// Unlike Blit, no bounds are checked, so the w x h rectangle at (x, y) must lie inside src.
Picture Crop(const Picture& src, int x, int y, int w, int h) {
    Picture p = BlankPicture(w, h);
    for (int yy = 0; yy < h; ++yy)
        for (int xx = 0; xx < w; ++xx) p.Set(xx, yy, src.At(x + xx, y + yy));
    return p;
}
