/*
 * Reads and writes three fixed-format files: KT.DAT (a head, a run of pictures and a script
 * block), the QZ.DAT question bank with its byte-shifted text, and uncompressed BMP pictures.
 * Every function reports failure through Fail, returning false with a message, and writes its
 * outputs only after all of its checks pass, so a failed call leaves them as they were. The KT
 * head and the QUIZ_ST records are copied as raw memory, while BMP fields go through the
 * little-endian Put/Get helpers. BuildKtDat and EncodeQuizBank produce the layouts that SplitKtDat
 * and DecodeQuizBank read.
 */
#include "data/files/data_files.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

// Copies the formatted message into err only when err is non-null, so a caller may pass null to
// ignore it; vsnprintf cuts messages longer than 511 bytes.
bool Fail(std::string* err, const char* fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (err) *err = buf;
    return false;
}

// Little-endian field access: the files are little-endian whatever the host.
void Put16(std::vector<uint8_t>* out, uint32_t v) {
    out->push_back(static_cast<uint8_t>(v));
    out->push_back(static_cast<uint8_t>(v >> 8));
}
// Writes the low half first, so 0x12345678 becomes the bytes 78 56 34 12.
void Put32(std::vector<uint8_t>* out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
uint32_t Get16(const uint8_t* p) { return p[0] | (static_cast<uint32_t>(p[1]) << 8); }
// The reverse of Put32; the caller must make sure four bytes are readable at p.
uint32_t Get32(const uint8_t* p) { return Get16(p) | (Get16(p + 2) << 16); }

// One text field of QUIZ_ST: where it starts in the record, how many bytes it spans and the name
// used in error messages.
struct QuizField {
    size_t offset;
    int size;
    const char* name;
};
// The offsets into answer step by 40, which assumes answer is four consecutive 40-byte slots;
// EncodeQuizBank checks and shifts each of these five fields on its own.
constexpr QuizField kQuizFields[5] = {{offsetof(QUIZ_ST, question), 160, "question"},
                                      {offsetof(QUIZ_ST, answer) + 0, 40, "answer 0"},
                                      {offsetof(QUIZ_ST, answer) + 40, 40, "answer 1"},
                                      {offsetof(QUIZ_ST, answer) + 80, 40, "answer 2"},
                                      {offsetof(QUIZ_ST, answer) + 120, 40, "answer 3"}};

}  // namespace

// Picture 1 starts right after the head, and each later picture starts where the one before it
// ends. The script block must then fill exactly what is left, so the file size has to equal
// kKtHeadSize plus the sum of the picture sizes plus kKtScriptBlockSize.
bool SplitKtDat(const uint8_t* data, size_t size, KtLayout* out, std::string* err) {
    if (data == nullptr || size < kKtHeadSize) {
        return Fail(err, "KT.DAT: file is %zu bytes, shorter than its %zu-byte head", size, kKtHeadSize);
    }
    KtLayout layout;
    // The head is copied as raw memory, so its fields are taken in the host's byte order and
    // struct layout.
    std::memcpy(&layout.head, data, kKtHeadSize);
    size_t offset = kKtHeadSize;
    for (int k = 0; k < kKtPictureCount; ++k) {
        const int32_t s = layout.head.pictureSize[k];
        if (s < 0) return Fail(err, "KT.DAT: picture %d size %d is negative", k + 1, s);
        if (s > kKtMaxPictureSize) {
            return Fail(err, "KT.DAT: picture %d size %d exceeds %d bytes", k + 1, s, kKtMaxPictureSize);
        }
        // This is compared against size - offset rather than offset + s so that nothing can
        // overflow; offset never exceeds size, because every earlier picture passed this same
        // test.
        if (static_cast<size_t>(s) > size - offset) {
            return Fail(err,
                        "KT.DAT: picture %d (%d bytes at offset %zu) runs past the end of the "
                        "file (%zu bytes)",
                        k + 1, s, offset, size);
        }
        layout.pictureOffset[k] = offset;
        layout.pictureSize[k] = static_cast<size_t>(s);
        offset += static_cast<size_t>(s);
    }
    const size_t rest = size - offset;
    if (rest < kKtScriptBlockSize) {
        return Fail(err, "KT.DAT: script block is %zu bytes, needs %zu", rest, kKtScriptBlockSize);
    }
    if (rest > kKtScriptBlockSize) {
        // Extra bytes mean the picture sizes in the head do not describe this
        // file, so the script block would be read from the wrong place.
        return Fail(err,
                    "KT.DAT: %zu bytes follow the script block; the picture sizes do not match "
                    "the file",
                    rest - kKtScriptBlockSize);
    }
    layout.scriptOffset = offset;
    *out = layout;
    return true;
}

// Each part is copied into its own vector, so the result does not point into data, and data may be
// freed once this returns.
bool ParseKtDat(const uint8_t* data, size_t size, KtParts* out, std::string* err) {
    KtLayout layout;
    if (!SplitKtDat(data, size, &layout, err)) return false;
    KtParts parts;
    parts.head = layout.head;
    for (int k = 0; k < kKtPictureCount; ++k) {
        const uint8_t* at = data + layout.pictureOffset[k];
        parts.pictures[k].assign(at, at + layout.pictureSize[k]);
    }
    // SplitKtDat proved that exactly kKtScriptBlockSize bytes remain from scriptOffset to the end.
    parts.scripts.assign(data + layout.scriptOffset, data + size);
    *out = std::move(parts);
    return true;
}

bool ParseKtDat(const std::vector<uint8_t>& file, KtParts* out, std::string* err) {
    return ParseKtDat(file.data(), file.size(), out, err);
}

// The head's pictureSize entries are rewritten from the real vector lengths, so a caller can
// replace a picture without editing the head; every other head field is written as given.
bool BuildKtDat(const KtParts& parts, std::vector<uint8_t>* out, std::string* err) {
    GAME_DATA_ST head = parts.head;
    size_t total = kKtHeadSize + kKtScriptBlockSize;
    for (int k = 0; k < kKtPictureCount; ++k) {
        const size_t s = parts.pictures[k].size();
        // This is the same limit SplitKtDat applies, so a file built here passes that check when
        // it is read back.
        if (s > static_cast<size_t>(kKtMaxPictureSize)) {
            return Fail(err, "KT.DAT: picture %d size %zu exceeds %d bytes", k + 1, s, kKtMaxPictureSize);
        }
        head.pictureSize[k] = static_cast<int32_t>(s);
        total += s;
    }
    if (parts.scripts.size() != kKtScriptBlockSize) {
        return Fail(err, "KT.DAT: script block is %zu bytes, needs %zu", parts.scripts.size(),
                    kKtScriptBlockSize);
    }
    out->clear();
    out->reserve(total);
    // The head is written as raw memory, which matches the memcpy SplitKtDat uses to read it.
    const uint8_t* h = reinterpret_cast<const uint8_t*>(&head);
    out->insert(out->end(), h, h + kKtHeadSize);
    for (const auto& p : parts.pictures) out->insert(out->end(), p.begin(), p.end());
    out->insert(out->end(), parts.scripts.begin(), parts.scripts.end());
    return true;
}

bool CheckQuestionCounts(const GAME_DATA_ST& head, std::string* err) {
    const int32_t fan = head.fanQuestionCount;
    const int32_t general = head.generalQuestionCount;
    if (fan < 0) return Fail(err, "KT.DAT: fanQuestionCount %d is negative", fan);
    if (general < 0) return Fail(err, "KT.DAT: generalQuestionCount %d is negative", general);
    // The sum is widened to 64 bits so that two large 32-bit counts cannot overflow before the
    // comparison.
    if (static_cast<int64_t>(fan) + general > kQuizRecords) {
        return Fail(err, "KT.DAT: question counts %d + %d exceed the %d questions of QZ.DAT", fan, general,
                    kQuizRecords);
    }
    // The fan mode draws from both blocks, the normal mode from the general
    // block only; a battle in a mode with no questions could never end.
    if (general == 0) {
        return Fail(err,
                    "KT.DAT: generalQuestionCount is 0, so the normal quiz mode has no "
                    "questions");
    }
    return true;
}

// Each plain record is copied into its slot of a zero-filled bank, and kQuizShift is added to
// every text byte before each field's terminator. Slots beyond plain.size() stay all zero, and
// bytes after a terminator are copied unshifted.
bool EncodeQuizBank(const std::vector<QUIZ_ST>& plain, std::vector<uint8_t>* out, std::string* err) {
    if (plain.size() > static_cast<size_t>(kQuizRecords)) {
        return Fail(err, "QZ.DAT: %zu questions, the bank holds %d", plain.size(), kQuizRecords);
    }
    std::vector<uint8_t> bank(kQuizBankSize, 0);
    for (size_t i = 0; i < plain.size(); ++i) {
        const uint8_t* src = reinterpret_cast<const uint8_t*>(&plain[i]);
        uint8_t* dst = bank.data() + i * sizeof(QUIZ_ST);
        std::memcpy(dst, src, sizeof(QUIZ_ST));
        for (const QuizField& f : kQuizFields) {
            const uint8_t* text = src + f.offset;
            int len = 0;
            while (len < f.size && text[len] != 0) ++len;
            // A field with no zero byte would leave the stored text with no end, so the whole
            // encode is refused.
            if (len == f.size) {
                return Fail(err,
                            "QZ.DAT: record %zu %s: text fills its %d-byte field with no "
                            "terminator",
                            i, f.name, f.size);
            }
            for (int j = 0; j < len; ++j) {
                const uint8_t stored = static_cast<uint8_t>(text[j] + kQuizShift);
                // The sum wraps modulo 256 in uint8_t. A byte that becomes 0 would read back as a
                // terminator and cut the text short, so it is refused instead of stored.
                if (stored == 0) {
                    return Fail(err,
                                "QZ.DAT: record %zu %s: byte 0x%02X at offset %d would be "
                                "stored as 0",
                                i, f.name, text[j], j);
                }
                dst[f.offset + j] = stored;
            }
        }
    }
    *out = std::move(bank);
    return true;
}

// Subtracting kQuizShift undoes the encode shift, and the loop stops at the first zero, which
// marks the end of the text. The last byte is then forced to zero, so the field is terminated even
// when the stored bytes had no zero, at the cost of whatever text sat in that last byte.
void DecodeQuizString(char* s, int fieldSize) {
    if (s == nullptr || fieldSize <= 0) return;
    for (int i = 0; i < fieldSize && s[i] != 0; ++i) {
        s[i] = static_cast<char>(static_cast<uint8_t>(s[i]) - kQuizShift);
    }
    s[fieldSize - 1] = 0;
}

// The file must be exactly kQuizBankSize bytes, and out must have room for kQuizRecords records;
// the records are copied first and then decoded in place.
bool DecodeQuizBank(const uint8_t* data, size_t size, QUIZ_ST* out, std::string* err) {
    if (data == nullptr || size < kQuizBankSize) {
        return Fail(err, "QZ.DAT: file is %zu bytes, shorter than the %zu bytes of %d questions", size,
                    kQuizBankSize, kQuizRecords);
    }
    if (size > kQuizBankSize) {
        return Fail(err, "QZ.DAT: file is %zu bytes, longer than the %zu bytes of %d questions", size,
                    kQuizBankSize, kQuizRecords);
    }
    std::memcpy(out, data, kQuizBankSize);
    for (int i = 0; i < kQuizRecords; ++i) {
        DecodeQuizString(out[i].question, sizeof out[i].question);
        for (auto& a : out[i].answer) DecodeQuizString(a, sizeof a);
    }
    return true;
}

bool DecodeQuizBank(const std::vector<uint8_t>& file, QUIZ_ST* out, std::string* err) {
    return DecodeQuizBank(file.data(), file.size(), out, err);
}

// px holds w*h colours as 0xRRGGBB, top row first, with row y starting at y*w; the high byte is
// ignored. Below 24 bits, the palette is built in order of first appearance, and the call fails as
// soon as there are more distinct colours than 2^bitsPerPixel.
bool WriteBmp(int w, int h, const uint32_t* px, int bitsPerPixel, std::vector<uint8_t>* out,
              std::string* err) {
    if (w <= 0 || h <= 0 || w > 32768 || h > 32768 || px == nullptr) {
        return Fail(err, "BMP: bad picture size %d x %d", w, h);
    }
    if (bitsPerPixel != 24 && bitsPerPixel != 8 && bitsPerPixel != 4 && bitsPerPixel != 1) {
        return Fail(err, "BMP: %d bits per pixel is not supported", bitsPerPixel);
    }
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    std::vector<uint32_t> palette;
    std::vector<uint8_t> index;
    if (bitsPerPixel != 24) {
        const size_t maxColours = size_t{1} << bitsPerPixel;
        std::map<uint32_t, uint8_t> seen;
        index.resize(count);
        for (size_t i = 0; i < count; ++i) {
            const uint32_t c = px[i] & 0xFFFFFF;
            auto it = seen.find(c);
            if (it == seen.end()) {
                if (palette.size() == maxColours) {
                    return Fail(err, "BMP: more than %zu colours for %d bits per pixel", maxColours,
                                bitsPerPixel);
                }
                // The index fits in uint8_t because maxColours is at most 256.
                it = seen.emplace(c, static_cast<uint8_t>(palette.size())).first;
                palette.push_back(c);
            }
            index[i] = it->second;
        }
        // The palette is padded to the full 2^bits entries with black, so the header's offsets
        // count every slot.
        palette.resize(maxColours, 0);
    }
    // Each row is padded to a multiple of 4 bytes: for w = 10, 4 bits gives 40 bits, so
    // (40+31)/32*4 = 8 bytes, and 24 bits gives 240 bits, so 32 bytes, 30 of them pixels.
    const size_t rowBytes = (static_cast<size_t>(w) * bitsPerPixel + 31) / 32 * 4;
    // This is the 14-byte file header plus the 40-byte info header plus 4 bytes per palette entry,
    // so pixels start at 54 at 24 bits and at 118 at 4 bits.
    const size_t pixelOffset = 14 + 40 + palette.size() * 4;
    const size_t fileSize = pixelOffset + rowBytes * static_cast<size_t>(h);

    std::vector<uint8_t> bmp;
    bmp.reserve(fileSize);
    bmp.push_back('B');
    bmp.push_back('M');
    Put32(&bmp, static_cast<uint32_t>(fileSize));
    Put32(&bmp, 0);
    Put32(&bmp, static_cast<uint32_t>(pixelOffset));
    Put32(&bmp, 40);
    Put32(&bmp, static_cast<uint32_t>(w));
    Put32(&bmp, static_cast<uint32_t>(h));  // positive: rows stored bottom-up
    Put16(&bmp, 1);
    Put16(&bmp, static_cast<uint32_t>(bitsPerPixel));
    Put32(&bmp, 0);  // no compression
    Put32(&bmp, static_cast<uint32_t>(rowBytes * h));
    Put32(&bmp, 2835);  // 72 dpi
    Put32(&bmp, 2835);
    // A used-colour count of 0 means the full palette, which matches the padding above.
    Put32(&bmp, 0);
    Put32(&bmp, 0);
    for (uint32_t c : palette) {
        // Palette entries are stored as blue, green, red and a zero byte.
        bmp.push_back(static_cast<uint8_t>(c));
        bmp.push_back(static_cast<uint8_t>(c >> 8));
        bmp.push_back(static_cast<uint8_t>(c >> 16));
        bmp.push_back(0);
    }
    std::vector<uint8_t> row(rowBytes);
    // Because the height written is positive, the bottom row of px goes first.
    for (int y = h - 1; y >= 0; --y) {
        std::fill(row.begin(), row.end(), 0);
        const size_t base = static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            if (bitsPerPixel == 24) {
                const uint32_t c = px[base + x];
                row[3 * x] = static_cast<uint8_t>(c);
                row[3 * x + 1] = static_cast<uint8_t>(c >> 8);
                row[3 * x + 2] = static_cast<uint8_t>(c >> 16);
            } else {
                const size_t bit = static_cast<size_t>(x) * bitsPerPixel;
                // Pixels are packed from the high bits down: at 4 bits x = 0 shifts by 4 and x = 1
                // by 0, and at 1 bit x = 0 shifts by 7.
                const int shift = 8 - bitsPerPixel - static_cast<int>(bit % 8);
                row[bit / 8] |= static_cast<uint8_t>(index[base + x] << shift);
            }
        }
        bmp.insert(bmp.end(), row.begin(), row.end());
    }
    *out = std::move(bmp);
    return true;
}

// Reads uncompressed 1-, 4-, 8-, 24- and 32-bit pictures, and 32-bit pictures with compression 3,
// either bottom-up or top-down. It returns colours as 0xRRGGBB, top row first, which is the order
// WriteBmp takes. With compression 3 the masks are not read, and the first three bytes of each
// pixel are taken as blue, green, red.
bool ReadBmp(const uint8_t* data, size_t size, int* w, int* h, std::vector<uint32_t>* px, std::string* err) {
    if (data == nullptr || size < 14 + 40) {
        return Fail(err, "BMP: %zu bytes are too few for a BMP header", size);
    }
    if (data[0] != 'B' || data[1] != 'M') return Fail(err, "BMP: no 'BM' signature");
    const uint32_t pixelOffset = Get32(data + 10);
    const uint32_t infoSize = Get32(data + 14);
    // size is at least 54 here, so size - 14 cannot wrap; keeping infoSize within it keeps the
    // palette offset inside the file.
    if (infoSize < 40 || infoSize > size - 14) {
        return Fail(err, "BMP: info header of %u bytes is not supported", infoSize);
    }
    const int32_t width = static_cast<int32_t>(Get32(data + 18));
    const int32_t rawHeight = static_cast<int32_t>(Get32(data + 22));
    const uint32_t bpp = Get16(data + 28);
    const uint32_t compression = Get32(data + 30);
    // The used-colour count; 0 means all 2^bpp entries.
    uint32_t colours = Get32(data + 46);
    // A negative height marks rows stored top-down.
    if (width <= 0 || width > 32768 || rawHeight == 0 || rawHeight > 32768 || rawHeight < -32768) {
        return Fail(err, "BMP: bad picture size %d x %d", width, rawHeight);
    }
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) {
        return Fail(err, "BMP: %u bits per pixel is not supported", bpp);
    }
    if (compression != 0 && !(compression == 3 && bpp == 32)) {
        return Fail(err, "BMP: compression %u is not supported", compression);
    }
    const bool bottomUp = rawHeight > 0;
    const int32_t height = bottomUp ? rawHeight : -rawHeight;
    std::vector<uint32_t> palette;
    if (bpp <= 8) {
        const uint32_t maxColours = 1u << bpp;
        if (colours == 0) colours = maxColours;
        if (colours > maxColours) {
            return Fail(err, "BMP: %u palette colours for %u bits per pixel", colours, bpp);
        }
        const size_t palOffset = 14 + static_cast<size_t>(infoSize);
        // colours is at most 256 here, and palOffset is at most size, so neither side can wrap.
        if (colours * 4 > size - palOffset) return Fail(err, "BMP: palette runs past the end");
        for (uint32_t i = 0; i < colours; ++i) {
            const uint8_t* p = data + palOffset + 4 * i;
            palette.push_back(p[0] | (p[1] << 8) | (static_cast<uint32_t>(p[2]) << 16));
        }
    }
    const size_t rowBytes = (static_cast<size_t>(width) * bpp + 31) / 32 * 4;
    // pixelOffset is tested first, so size - pixelOffset cannot wrap.
    if (pixelOffset > size || rowBytes * static_cast<size_t>(height) > size - pixelOffset) {
        return Fail(err, "BMP: pixel data of %d x %d at %u bits runs past the end of %zu bytes", width,
                    height, bpp, size);
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y) {
        // In a bottom-up file, output row 0 comes from the last stored row.
        const uint8_t* row = data + pixelOffset + rowBytes * (bottomUp ? height - 1 - y : y);
        uint32_t* dst = pixels.data() + static_cast<size_t>(y) * width;
        for (int32_t x = 0; x < width; ++x) {
            if (bpp == 24 || bpp == 32) {
                const uint8_t* p = row + static_cast<size_t>(x) * (bpp / 8);
                dst[x] = p[0] | (p[1] << 8) | (static_cast<uint32_t>(p[2]) << 16);
            } else {
                const size_t bit = static_cast<size_t>(x) * bpp;
                const int shift = 8 - static_cast<int>(bpp) - static_cast<int>(bit % 8);
                // For example, at 4 bits x = 3 is bit 12, so it is read from byte 1 with shift 0,
                // giving the low nibble.
                const uint32_t i = (row[bit / 8] >> shift) & ((1u << bpp) - 1);
                // The palette can hold fewer than 2^bpp entries when the used-colour count is
                // smaller, so an index can point past its end.
                if (i >= palette.size()) {
                    return Fail(err, "BMP: pixel (%d, %d) uses colour %u of a %zu-colour palette", x, y, i,
                                palette.size());
                }
                dst[x] = palette[i];
            }
        }
    }
    *w = width;
    *h = height;
    *px = std::move(pixels);
    return true;
}
