#include "platform/font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <unordered_map>
#include <vector>

#include "data/files/file_io.h"
#include "data/files/sjis.h"
#include "platform/canvas.h"
#include "platform/platform_internal.h"

namespace {

constexpr const char* kGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
constexpr const char* kSerif = "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf";

// One Shift-JIS code (a single byte, or lead << 8 | trail) to its Unicode
// character, 0 when it has none. Filled on first use of each code.
char32_t SjisToChar(uint16_t code) {
    static std::vector<int32_t> table(65536, -1);
    int32_t& slot = table[code];
    if (slot >= 0) return static_cast<char32_t>(slot);
    std::string bytes;
    if (code > 0xFF) bytes.push_back(static_cast<char>(code >> 8));
    bytes.push_back(static_cast<char>(code & 0xFF));
    bool ok = true;
    std::string u = SjisToUtf8(bytes, &ok);
    char32_t c = 0;
    if (ok && !u.empty()) {
        const auto* s = reinterpret_cast<const unsigned char*>(u.data());
        if (s[0] < 0x80)
            c = s[0];
        else if (s[0] < 0xE0 && u.size() >= 2)
            c = ((s[0] & 0x1F) << 6) | (s[1] & 0x3F);
        else if (s[0] < 0xF0 && u.size() >= 3)
            c = ((s[0] & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F);
        else if (u.size() >= 4)
            c = ((s[0] & 0x07) << 18) | ((s[1] & 0x3F) << 12) | ((s[2] & 0x3F) << 6) | (s[3] & 0x3F);
    }
    slot = static_cast<int32_t>(c);
    return c;
}

// Reads the next character of a Shift-JIS text; false at its end.
bool NextChar(const unsigned char*& p, uint16_t* code, bool* wide) {
    if (*p == 0) return false;
    if (SjisCharLength(*p) == 2 && p[1] != 0) {
        *code = static_cast<uint16_t>((p[0] << 8) | p[1]);
        *wide = true;
        p += 2;
    } else {
        *code = *p;
        *wide = false;
        p += 1;
    }
    return true;
}

}  // namespace

struct Font::Impl {
    FontSpec style;
    TTF_Font* ttf = nullptr;
    std::string error;
    int ascentShift = 0;  // moves the renderer's line box into the cell
    bool late = false;    // the file comes later; opened when first drawn

    void Open();

    // The ink of one character, already placed in its cell.
    struct Glyph {
        int advance = 0;
        int ox = 0, oy = 0, w = 0, h = 0;
        std::vector<uint8_t> ink;  // w * h, 1 = drawn
    };
    std::unordered_map<uint16_t, Glyph> glyphs;

    const Glyph& Get(uint16_t code, bool wide);
};

namespace {

// The whole of a font file, shared by the sizes opened from it.
const std::vector<uint8_t>* FontBytes(const std::string& file) {
    static std::unordered_map<std::string, std::unique_ptr<std::vector<uint8_t>>> files;
    auto& bytes = files[file];
    if (!bytes) {
        bytes = std::make_unique<std::vector<uint8_t>>();
        std::string why;
        if (!ReadFileBytes(file, bytes.get(), &why)) bytes->clear();
    }
    return bytes->empty() ? nullptr : bytes.get();
}

}  // namespace

void Font::Impl::Open() {
    const bool fromMemory = late;
    late = false;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        error = std::string("cannot start the font renderer: ") + TTF_GetError();
        return;
    }
    if (fromMemory) {
        // A font the page brought is read whole once: the renderer's many
        // small reads of a glyph's outline then stay inside the module
        // instead of each going out to the page's file system.
        if (const std::vector<uint8_t>* bytes = FontBytes(style.file))
            ttf = TTF_OpenFontRW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1,
                                 style.pixelSize);
    } else {
        ttf = TTF_OpenFont(style.file.c_str(), style.pixelSize);
    }
    if (!ttf) {
        error = "cannot open the font file " + style.file + ": " + TTF_GetError();
        return;
    }
    // Sharp pixels as on the original screen font: no smoothing, hinting for
    // monochrome output, which keeps IPAGothic's strokes on whole pixels.
    TTF_SetFontHinting(ttf, TTF_HINTING_MONO);
    ascentShift = (style.cellHeight - TTF_FontHeight(ttf)) / 2;
}

const Font::Impl::Glyph& Font::Impl::Get(uint16_t code, bool wide) {
    auto it = glyphs.find(code);
    if (it != glyphs.end()) return it->second;
    if (late) {
        // The first text drawn with a font the page still brings waits for it.
        if (zq_platform::FetchLateFile(style.file)) {
            Open();
        } else {
            error = "the font file " + style.file + " did not arrive";
            late = false;
        }
        if (!ttf) std::fprintf(stderr, "zentoquest: %s; its texts stay blank\n", error.c_str());
    }
    Glyph g;
    g.advance = wide ? style.fullAdvance : style.fullAdvance / 2;
    char32_t ch = SjisToChar(code);
    if (ttf && ch >= 0x20) {
        if (style.proportional) {
            int minx, maxx, miny, maxy, adv;
            if (TTF_GlyphMetrics32(ttf, ch, &minx, &maxx, &miny, &maxy, &adv) == 0) g.advance = adv;
        }
        SDL_Color white{255, 255, 255, 255};
        SDL_Surface* s = TTF_RenderGlyph32_Solid(ttf, ch, white);
        if (s) {
            SDL_LockSurface(s);
            // Find the ink box: the solid renderer writes palette index 0 for
            // the background and nonzero for the glyph.
            int l = s->w, t = s->h, r = -1, b = -1;
            auto px = [&](int x, int y) { return static_cast<const uint8_t*>(s->pixels)[y * s->pitch + x]; };
            for (int y = 0; y < s->h; ++y)
                for (int x = 0; x < s->w; ++x)
                    if (px(x, y)) {
                        l = std::min(l, x), r = std::max(r, x);
                        t = std::min(t, y), b = std::max(b, y);
                    }
            if (r >= 0) {
                g.w = r - l + 1;
                g.h = b - t + 1;
                g.ink.resize(static_cast<size_t>(g.w) * g.h);
                for (int y = 0; y < g.h; ++y)
                    for (int x = 0; x < g.w; ++x)
                        g.ink[static_cast<size_t>(y) * g.w + x] = px(l + x, t + y) ? 1 : 0;
                // Keep the renderer's placement, nudged so that the ink stays
                // inside the character's box: text boxes are filled exactly
                // that size, and ink outside them would be left behind when
                // the next text paints over.
                g.ox = std::clamp(l, 0, std::max(g.advance - g.w, 0));
                g.oy = std::clamp(t + ascentShift, 0, std::max(style.cellHeight - g.h, 0));
            }
            SDL_UnlockSurface(s);
            SDL_FreeSurface(s);
        }
    }
    return glyphs.emplace(code, std::move(g)).first->second;
}

Font::Font(const FontSpec& style) : impl_(std::make_unique<Impl>()) {
    impl_->style = style;
    if (zq_platform::LateFile(style.file))
        impl_->late = true;
    else
        impl_->Open();
}

Font::~Font() {
    if (impl_->ttf) TTF_CloseFont(impl_->ttf);
}

bool Font::ok() const { return impl_->late || impl_->ttf != nullptr; }
const std::string& Font::error() const { return impl_->error; }
int Font::CellHeight() const { return impl_->style.cellHeight; }

int Font::TextWidth(const char* sjis) {
    if (!sjis) return 0;
    int w = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(sjis);
    uint16_t code;
    bool wide;
    while (NextChar(p, &code, &wide)) w += impl_->Get(code, wide).advance;
    return w;
}

void Font::Draw(Picture& pic, int x, int y, const char* sjis, uint32_t rgb) {
    if (!sjis) return;
    const auto* p = reinterpret_cast<const unsigned char*>(sjis);
    uint16_t code;
    bool wide;
    while (NextChar(p, &code, &wide)) {
        const Impl::Glyph& g = impl_->Get(code, wide);
        for (int gy = 0; gy < g.h; ++gy) {
            const int py = y + g.oy + gy;
            if (py < 0 || py >= pic.height) continue;
            const uint8_t* ink = &g.ink[static_cast<size_t>(gy) * g.w];
            for (int gx = 0; gx < g.w; ++gx) {
                const int px = x + g.ox + gx;
                if (ink[gx] && px >= 0 && px < pic.width) pic.Set(px, py, rgb);
            }
        }
        x += g.advance;
    }
}

// ---------------------------------------------------------------------------
// The label fonts

namespace {

std::array<std::unique_ptr<Font>, 5> gLabelFonts;

// Label50 (the title screen) has Label1's font; the two share one, so the
// start opens the large Japanese font file once less.
int LabelSlot(int label) {
    if (label >= 1 && label <= 5) return label - 1;
    if (label == 50) return 0;
    return -1;
}

}  // namespace

Font* LabelFont(int label) {
    int i = LabelSlot(label);
    return i < 0 ? nullptr : gLabelFonts[i].get();
}

namespace zq_platform {

bool CreateLabelFonts(const std::string& fontDir, std::string* error) {
    if (gLabelFonts[0]) return true;  // once per process; they never change
    auto locate = [&](const char* path) {
        std::string file = path;
        if (!fontDir.empty()) {
            std::string local = fontDir + "/" + file.substr(file.rfind('/') + 1);
            if (LateFile(local)) return local;
            if (SDL_RWops* rw = SDL_RWFromFile(local.c_str(), "rb")) {
                SDL_RWclose(rw);
                return local;
            }
        }
        return file;
    };
    const std::string gothic = locate(kGothic), serif = locate(kSerif);
    for (const std::string* f : {&gothic, &serif}) {
        if (LateFile(*f)) continue;
        SDL_RWops* rw = SDL_RWFromFile(f->c_str(), "rb");
        if (!rw) {
            if (error)
                *error = "font file missing: " + *f +
                         (f == &gothic ? " (install fonts-ipafont-gothic)" : " (install fonts-liberation)");
            return false;
        }
        SDL_RWclose(rw);
    }
    const FontSpec specs[5] = {
        {gothic, 16, 19, 16, false},  // Label1: messages, windows, menus; Label50: the title screen
        {gothic, 12, 13, 12, false},  // Label2: small text
        {gothic, 20, 23, 20, false},  // Label3: large text
        {gothic, 24, 27, 24, false},  // Label4: larger text
        {serif, 44, 48, 44, true},    // Label5: headings of the ending
    };
    std::array<std::unique_ptr<Font>, 5> fonts;
    for (int i = 0; i < 5; ++i) {
        fonts[i] = std::make_unique<Font>(specs[i]);
        if (!fonts[i]->ok()) {
            if (error) *error = fonts[i]->error();
            return false;
        }
    }
    gLabelFonts = std::move(fonts);
    return true;
}

}  // namespace zq_platform
