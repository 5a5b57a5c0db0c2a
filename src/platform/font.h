// Fixed-pitch Japanese text rendering for the label fonts, with a glyph
// cache per font and character.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class Picture;

struct FontSpec {
    std::string file;   // TrueType file
    int pixelSize;      // size given to the renderer
    int cellHeight;     // height of the text box a TextOut paints
    int fullAdvance;    // advance of a double-byte character; single-byte = half
    bool proportional;  // the serif of the ending: advance by the glyph
};

class Font {
 public:
    explicit Font(const FontSpec& style);
    ~Font();
    bool ok() const;
    const std::string& error() const;
    // Width in pixels that TextOut gives a Shift-JIS text.
    int TextWidth(const char* sjis);
    int CellHeight() const;
    // Draws the glyphs (no background) in colour rgb (0x00RRGGBB).
    void Draw(Picture& pic, int x, int y, const char* sjis, uint32_t rgb);

 private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The fonts of Label1..Label5 and Label50; created by InitPlatform.
Font* LabelFont(int label);  // 1..5, or 50
