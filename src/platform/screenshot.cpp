/*
 * Builds the window's picture from the form's image controls and saves a picture as an 8-bit RGB
 * PNG. ComposeScreen sizes the output to the form's client area and blits each visible image from
 * back to front. Blit clips each image both to its own box and to the output. WritePng writes
 * through libpng to a temporary file and renames that file over the target only once it has been
 * fully closed.
 */
#include "platform/screenshot.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include "platform/os/os.h"

namespace {

void Blit(Picture* out, const TImage& img, bool keyed) {
    const Picture& p = img.Picture;
    // Only the overlap of the picture and the control's box is drawn, so a picture larger than its
    // box is cut off at the box.
    int w = std::min(p.width, img.Width);
    int h = std::min(p.height, img.Height);
    if (w <= 0 || h <= 0) return;
    // The transparent colour is the picture's bottom-left pixel, as the
    // sprites are drawn on a plain background that touches that corner.
    const uint32_t key = p.Get(0, p.height - 1);
    for (int y = 0; y < h; ++y) {
        int oy = img.Top + y;
        // Rows and columns falling outside the output are skipped one by one, so an image with a
        // negative Left or Top is partly drawn instead of dropped.
        if (oy < 0 || oy >= out->height) continue;
        for (int x = 0; x < w; ++x) {
            int ox = img.Left + x;
            if (ox < 0 || ox >= out->width) continue;
            uint32_t c = p.Get(x, y);
            if (keyed && c == key) continue;
            out->Set(ox, oy, c);
        }
    }
}

}  // namespace

// The order of the calls sets the stacking: Image4 at the back, Image62 over it, and Image3 on
// top, keyed only when it is marked Transparent.
void ComposeScreen(const TForm1& form, Picture* out) {
    out->Resize(form.ClientWidth, form.ClientHeight, 0);
    if (form.Image4.Visible) Blit(out, form.Image4, false);
    if (form.Image62.Visible) Blit(out, form.Image62, false);
    if (form.Image3.Visible) Blit(out, form.Image3, form.Image3.Transparent);
}

bool WritePng(const Picture& pic, const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (pic.width <= 0 || pic.height <= 0) return fail("empty picture");
    // Writing to path + ".tmp" and renaming at the end means a failed write never leaves a
    // half-written file at path.
    std::string tmp = path + ".tmp";
    FILE* f = zq_os::OpenFile(tmp, "wb");
    if (!f) return fail("cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        zq_os::RemoveFile(tmp);
        return fail("libpng could not start");
    }
    std::vector<uint8_t> row(static_cast<size_t>(pic.width) * 3);
    // libpng reports its errors by longjmp back to here, so this branch frees the structs, closes
    // the file and removes the temporary file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        zq_os::RemoveFile(tmp);
        return fail("libpng failed writing " + path);
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, pic.width, pic.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < pic.height; ++y) {
        for (int x = 0; x < pic.width; ++x) {
            uint32_t c = pic.Get(x, y);
            // Pixels are read as 0xRRGGBB, so the shifts pull out red, green and blue in the order
            // PNG_COLOR_TYPE_RGB expects.
            row[x * 3] = static_cast<uint8_t>(c >> 16);
            row[x * 3 + 1] = static_cast<uint8_t>(c >> 8);
            row[x * 3 + 2] = static_cast<uint8_t>(c);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered write errors may surface only at fclose, so its result decides whether the file is
    // kept.
    if (std::fclose(f) != 0) {
        zq_os::RemoveFile(tmp);
        return fail("cannot write " + path);
    }
    if (!zq_os::ReplaceByRename(tmp, path)) {
        zq_os::RemoveFile(tmp);
        return fail("cannot write " + path);
    }
    return true;
}
