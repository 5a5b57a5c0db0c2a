// Pictures and the canvas that every scene draws with: filled and framed
// rectangles, text in a label's font, and stretched rectangle copies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pixel_memory.h"

// Colours as the game writes them: 0x00BBGGRR (0x0000FF is red).
using TColor = uint32_t;
constexpr TColor RGBColor(int r, int g, int b) {
    return static_cast<TColor>(r) | (static_cast<TColor>(g) << 8) | (static_cast<TColor>(b) << 16);
}
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clBlack = 0x000000;

// Rectangle (left, top)-(right, bottom), right and bottom exclusive.
struct TRect {
    int left, top, right, bottom;
};

enum class TBrushStyle { Solid, Clear };

// A picture held in memory as 0x00RRGGBB pixels, row by row.
class Picture {
 public:
    int width = 0, height = 0;
    PixelVector pixels;

    // Sets the size and every pixel to `fill`.
    void Resize(int w, int h, uint32_t fill = 0);
    uint32_t Get(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    void Set(int x, int y, uint32_t rgb) { pixels[static_cast<size_t>(y) * width + x] = rgb; }
    // Decodes a complete BMP file (1, 4, 8, 16, 24 or 32 bits per pixel). On
    // failure the picture is unchanged and *error says why.
    bool LoadBmp(const uint8_t* data, size_t size, std::string* error);
};

class Font;

// A hidden label serves only as the holder of a font.
struct TLabel {
    Font* font = nullptr;
};

class TCanvas {
 public:
    explicit TCanvas(Picture& picture) : picture_(picture) {}
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    Font* font = nullptr;
    TColor fontColor = clWhite;
    TColor brushColor = clWhite;
    TBrushStyle brushStyle = TBrushStyle::Solid;

    // Takes the label's font whole; the font colour goes back to white.
    void SetFont(const TLabel& label);
    void FillRect(const TRect& r);
    // A one-pixel outline in the brush colour.
    void FrameRect(const TRect& r);
    // Shift-JIS text with its top-left corner at (x, y). With a solid brush
    // each text paints its own box in the brush colour first.
    void TextOut(int x, int y, const char* sjis);
    // Copies src's rectangle into dst's rectangle, stretched to fit. Source
    // pixels outside the source picture come out black.
    void CopyRect(const TRect& dst, const TCanvas& src, const TRect& srcRect);

    Picture& picture() { return picture_; }
    const Picture& picture() const { return picture_; }

 private:
    Picture& picture_;
};
