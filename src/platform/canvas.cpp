#include "platform/canvas.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/font.h"

namespace {

// The game writes colours as 0x00BBGGRR; pictures hold 0x00RRGGBB.
uint32_t ToRgb(TColor c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

// The largest picture accepted: far above the 1024 x 1024 maps, yet small
// enough that a damaged header cannot make the decoder allocate gigabytes
// and spend a minute filling them from a file of a few bytes.
constexpr int64_t kMaxBmpSide = 16384;
constexpr int64_t kMaxBmpPixels = 16 * 1024 * 1024;

// The picture size the header declares, checked before the decoder sees it;
// false with the reason when it is out of bounds. The caller has made sure
// the file holds at least the 54 bytes of the headers.
bool BmpSizeFits(const uint8_t* data, std::string* error) {
    auto get16 = [&](size_t at) { return static_cast<int64_t>(data[at] | (data[at + 1] << 8)); };
    auto get32 = [&](size_t at) {
        return static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(get16(at)) |
                                                         (static_cast<uint32_t>(get16(at + 2)) << 16)));
    };
    const bool core = get32(14) == 12;  // the old header with 16-bit sizes
    const int64_t w = core ? get16(18) : get32(18);
    const int64_t h = core ? get16(20) : get32(22);
    const int64_t ah = h < 0 ? -h : h;
    if (w <= kMaxBmpSide && ah <= kMaxBmpSide && w * ah <= kMaxBmpPixels) return true;
    if (error)
        *error = "picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels is too large";
    return false;
}

}  // namespace

void Picture::Resize(int w, int h, uint32_t fill) {
    width = std::max(w, 0);
    height = std::max(h, 0);
    const size_t count = static_cast<size_t>(width) * height;
    if (fill == 0 && pixels.size() != count) {
        // A new size gets new memory, which is zeroed already.
        PixelVector().swap(pixels);
        pixels.resize(count);
    } else {
        pixels.assign(count, fill);
    }
}

bool Picture::LoadBmp(const uint8_t* data, size_t size, std::string* error) {
    if (data == nullptr || size < 54 || size > 0x7FFFFFFF) {
        if (error) *error = "not a BMP file (too short)";
        return false;
    }
    if (!BmpSizeFits(data, error)) return false;
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    SDL_Surface* raw = rw ? SDL_LoadBMP_RW(rw, 1) : nullptr;
    if (!raw) {
        if (error) *error = std::string("cannot decode BMP: ") + SDL_GetError();
        return false;
    }
    // The map pictures are 24-bit: those go straight into the picture's own
    // pixels, without a converted copy of 4 MB that the start would fill,
    // read once and throw away. Palette pictures take the general way.
    if (raw->format->format == SDL_PIXELFORMAT_BGR24 || raw->format->format == SDL_PIXELFORMAT_RGB24) {
        PixelVector px(static_cast<size_t>(raw->w) * raw->h);
        SDL_LockSurface(raw);
        const bool ok = SDL_ConvertPixels(raw->w, raw->h, raw->format->format, raw->pixels, raw->pitch,
                                          SDL_PIXELFORMAT_RGB888, px.data(), raw->w * 4) == 0;
        SDL_UnlockSurface(raw);
        if (ok) {
            for (uint32_t& p : px) p &= 0xFFFFFF;
            width = raw->w;
            height = raw->h;
            pixels = std::move(px);
            SDL_FreeSurface(raw);
            return true;
        }
    }
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(raw);
    if (!rgb) {
        if (error) *error = std::string("cannot convert BMP: ") + SDL_GetError();
        return false;
    }
    Resize(rgb->w, rgb->h);
    SDL_LockSurface(rgb);
    for (int y = 0; y < rgb->h; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(rgb->pixels) + y * rgb->pitch);
        for (int x = 0; x < rgb->w; ++x) Set(x, y, row[x] & 0xFFFFFF);
    }
    SDL_UnlockSurface(rgb);
    SDL_FreeSurface(rgb);
    return true;
}

void TCanvas::SetFont(const TLabel& label) {
    font = label.font;
    fontColor = clWhite;
}

void TCanvas::FillRect(const TRect& r) {
    // The brush style does not matter here: the game clears with FillRect
    // also while the ending has the brush set to clear for its lettering.
    Picture& p = picture_;
    int l = std::max(r.left, 0), t = std::max(r.top, 0);
    int rr = std::min(r.right, p.width), b = std::min(r.bottom, p.height);
    if (l >= rr || t >= b) return;
    const uint32_t c = ToRgb(brushColor);
    for (int y = t; y < b; ++y) std::fill_n(&p.pixels[static_cast<size_t>(y) * p.width + l], rr - l, c);
}

void TCanvas::FrameRect(const TRect& r) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    Picture& p = picture_;
    const uint32_t c = ToRgb(brushColor);
    auto put = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < p.width && y < p.height) p.Set(x, y, c);
    };
    for (int x = r.left; x < r.right; ++x) {
        put(x, r.top);
        put(x, r.bottom - 1);
    }
    for (int y = r.top; y < r.bottom; ++y) {
        put(r.left, y);
        put(r.right - 1, y);
    }
}

void TCanvas::TextOut(int x, int y, const char* sjis) {
    if (font == nullptr || sjis == nullptr) return;
    if (brushStyle == TBrushStyle::Solid) {
        const int w = font->TextWidth(sjis);
        if (w > 0) FillRect({x, y, x + w, y + font->CellHeight()});
    }
    font->Draw(picture_, x, y, sjis, ToRgb(fontColor));
}

void TCanvas::CopyRect(const TRect& dst, const TCanvas& src, const TRect& srcRect) {
    const int dw = dst.right - dst.left, dh = dst.bottom - dst.top;
    const int sw = srcRect.right - srcRect.left, sh = srcRect.bottom - srcRect.top;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    Picture& out = picture_;
    // Copying within one picture reads from a snapshot so that overlapping
    // rectangles do not smear.
    Picture snapshot;
    const Picture* inPtr = &src.picture();
    if (inPtr == &out) {
        snapshot = out;
        inPtr = &snapshot;
    }
    const Picture& in = *inPtr;

    const int x0 = std::max(dst.left, 0), x1 = std::min(dst.right, out.width);
    const int y0 = std::max(dst.top, 0), y1 = std::min(dst.bottom, out.height);
    if (x0 >= x1 || y0 >= y1) return;
    const bool srcInside =
        srcRect.left >= 0 && srcRect.top >= 0 && srcRect.right <= in.width && srcRect.bottom <= in.height;

    // The map view doubles every pixel each tick of a walk; this path does it
    // with one read per source pixel and one row copy per second line.
    if (srcInside && dw == 2 * sw && dh == 2 * sh) {
        for (int y = y0; y < y1; ++y) {
            const int dy = y - dst.top;
            uint32_t* row = &out.pixels[static_cast<size_t>(y) * out.width];
            if ((dy & 1) && y > y0) {
                std::memcpy(row + x0, row - out.width + x0, static_cast<size_t>(x1 - x0) * 4);
                continue;
            }
            const uint32_t* srow =
                &in.pixels[static_cast<size_t>(srcRect.top + dy / 2) * in.width + srcRect.left];
            int x = x0;
            if ((x - dst.left) & 1) {
                row[x] = srow[(x - dst.left) >> 1];
                ++x;
            }
            // Two screen pixels from each source pixel in one 8-byte store,
            // which the compiler turns into wide shuffles and stores.
            const uint32_t* s = srow + ((x - dst.left) >> 1);
            for (; x + 1 < x1; x += 2, ++s) {
                const uint64_t pair = static_cast<uint64_t>(*s) | (static_cast<uint64_t>(*s) << 32);
                std::memcpy(row + x, &pair, 8);
            }
            if (x < x1) row[x] = *s;
        }
        return;
    }
    if (srcInside && dw == sw && dh == sh) {
        for (int y = y0; y < y1; ++y) {
            // The offset of the first copied pixel is never negative, while
            // srcRect.left - dst.left alone often is.
            const uint32_t* srow = &in.pixels[static_cast<size_t>(srcRect.top + y - dst.top) * in.width +
                                              static_cast<size_t>(srcRect.left + x0 - dst.left)];
            std::memcpy(&out.pixels[static_cast<size_t>(y) * out.width + x0], srow,
                        static_cast<size_t>(x1 - x0) * 4);
        }
        return;
    }
    // Nearest neighbour: destination pixel i takes source pixel i * sw / dw.
    for (int y = y0; y < y1; ++y) {
        const int sy = srcRect.top + static_cast<int>(static_cast<int64_t>(y - dst.top) * sh / dh);
        uint32_t* row = &out.pixels[static_cast<size_t>(y) * out.width];
        const bool rowInside = sy >= 0 && sy < in.height;
        for (int x = x0; x < x1; ++x) {
            const int sx = srcRect.left + static_cast<int>(static_cast<int64_t>(x - dst.left) * sw / dw);
            row[x] = (rowInside && sx >= 0 && sx < in.width) ? in.Get(sx, sy) : 0;
        }
    }
}
