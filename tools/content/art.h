// Pixel art sources: a palette of one-character symbols and pictures drawn
// as rows of symbols, optionally at a scale. Also the writer the decompiler
// uses to turn pictures back into this form.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "source_text.h"

struct Picture {
    int w = 0, h = 0;
    std::vector<uint32_t> px;  // 0x00RRGGBB, row by row from the top
    std::string file;          // where it was drawn, for messages
    int line = 0;

    uint32_t At(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
    void Set(int x, int y, uint32_t c) { px[static_cast<size_t>(y) * w + x] = c; }
};

Picture BlankPicture(int w, int h, uint32_t colour = 0);

struct ArtFile {
    std::map<std::string, Picture> pictures;
    std::vector<std::string> order;  // names as they appear in the file
};

void ParseArt(const std::string& file, const std::vector<std::string>& lines, ArtFile* out,
              ErrorList* errors);
bool LoadArt(const std::string& path, ArtFile* out, ErrorList* errors);

// The picture called name, which must be w x h; an error at the picture's
// line (or the file's, when it is missing) otherwise.
const Picture* NeedPicture(const ArtFile& art, const std::string& artPath, const std::string& name, int w,
                           int h, ErrorList* errors);

// Pictures in art-file form with a generated palette.
std::string WriteArt(const std::vector<std::pair<std::string, const Picture*>>& pictures,
                     const std::string& heading);

// Copies src into dst with its top-left corner at (x, y).
void Blit(const Picture& src, Picture* dst, int x, int y);
Picture Crop(const Picture& src, int x, int y, int w, int h);
