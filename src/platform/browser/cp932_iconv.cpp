// The browser's C library converts no Windows code page 932, the encoding of
// every text of the game. The web build brings its own iconv for the two
// conversions the game makes (CP932 to UTF-8 and back), from tables made at
// build time that give what GNU iconv gives on the desktop.
#include <iconv.h>
#include <strings.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

#include "cp932_table.inc"

// The direction chosen by iconv_open; each handle it returns points to one heap-allocated Way,
// freed by iconv_close.
enum class Way { ToUtf8, FromUtf8 };

// Both names of each encoding are matched without regard to case, so "cp932" and "utf8" are
// accepted too.
bool IsCp932(const char* name) {
    return strcasecmp(name, "CP932") == 0 || strcasecmp(name, "WINDOWS-31J") == 0;
}
bool IsUtf8(const char* name) { return strcasecmp(name, "UTF-8") == 0 || strcasecmp(name, "UTF8") == 0; }

// The second column of the row whose first column is key, or -1.
template <size_t N>
int Find(const uint16_t (&table)[N][2], unsigned key) {
    // A lower-bound binary search, so the table must be sorted by its first column; with an empty
    // table lo stays 0 and the answer is -1.
    size_t lo = 0, hi = N;
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (table[mid][0] < key) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo < N && table[lo][0] == key ? table[lo][1] : -1;
}

// Sets errno and returns (size_t)-1, the error result that iconv callers test for.
size_t Fail(int e) {
    errno = e;
    return static_cast<size_t>(-1);
}

// Each step reads a whole character and advances the pointers only once its bytes are written, so
// on any error *in still points at the character that failed.
size_t ToUtf8(char** in, size_t* inLeft, char** out, size_t* outLeft) {
    while (*inLeft > 0) {
        const auto* s = reinterpret_cast<const unsigned char*>(*in);
        unsigned code = s[0];
        size_t used = 1;
        if ((code >= 0x81 && code <= 0x9F) || (code >= 0xE0 && code <= 0xFC)) {
            // A lead byte as the last input byte is an incomplete character (EINVAL), not an
            // invalid one, so the caller can supply more input and retry.
            if (*inLeft < 2) return Fail(EINVAL);
            code = (code << 8) | s[1];
            used = 2;
        }
        // Bytes below 0x80 pass through; every other byte or byte pair, single-byte ones included,
        // needs a row in the decode table.
        int u = code < 0x80 ? static_cast<int>(code) : Find(kCp932Decode, code);
        if (u < 0) return Fail(EILSEQ);
        unsigned char buf[3];
        size_t n;
        if (u < 0x80) {
            buf[0] = static_cast<unsigned char>(u);
            n = 1;
        } else if (u < 0x800) {
            buf[0] = static_cast<unsigned char>(0xC0 | (u >> 6));
            buf[1] = static_cast<unsigned char>(0x80 | (u & 0x3F));
            n = 2;
        } else {
            // Table values fit in 16 bits, so three bytes are the most needed; for example U+3042
            // gives E3 81 82.
            buf[0] = static_cast<unsigned char>(0xE0 | (u >> 12));
            buf[1] = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
            buf[2] = static_cast<unsigned char>(0x80 | (u & 0x3F));
            n = 3;
        }
        // Nothing is written before this check, so after E2BIG the caller can grow the output and
        // resume at the same character.
        if (*outLeft < n) return Fail(E2BIG);
        std::memcpy(*out, buf, n);
        *out += n;
        *outLeft -= n;
        *in += used;
        *inLeft -= used;
    }
    return 0;
}

size_t FromUtf8(char** in, size_t* inLeft, char** out, size_t* outLeft) {
    while (*inLeft > 0) {
        const auto* s = reinterpret_cast<const unsigned char*>(*in);
        const unsigned b = s[0];
        size_t n;
        unsigned u;
        if (b < 0x80) {
            n = 1;
            u = b;
        } else if (b >= 0xC2 && b < 0xE0) {
            n = 2;
            u = b & 0x1F;
        } else if (b >= 0xE0 && b < 0xF0) {
            n = 3;
            u = b & 0x0F;
        } else if (b >= 0xF0 && b < 0xF5) {
            n = 4;
            u = b & 0x07;
        } else {
            return Fail(EILSEQ);
        }
        // A sequence cut off by the end of input is EINVAL only if the bytes present are valid
        // continuation bytes; otherwise it is EILSEQ.
        if (*inLeft < n) {
            for (size_t i = 1; i < *inLeft; ++i)
                if ((s[i] & 0xC0) != 0x80) return Fail(EILSEQ);
            return Fail(EINVAL);
        }
        for (size_t i = 1; i < n; ++i) {
            if ((s[i] & 0xC0) != 0x80) return Fail(EILSEQ);
            u = (u << 6) | (s[i] & 0x3F);
        }
        // Overlong forms, surrogates and what lies beyond Unicode are no characters.
        if ((n == 3 && u < 0x800) || (n == 4 && (u < 0x10000 || u > 0x10FFFF)) || (u >= 0xD800 && u < 0xE000))
            return Fail(EILSEQ);
        // Characters above U+FFFF get -1 without a lookup, since the encode table has 16-bit keys.
        const int code = u < 0x80 ? static_cast<int>(u) : (u <= 0xFFFF ? Find(kCp932Encode, u) : -1);
        if (code < 0) return Fail(EILSEQ);
        // Codes above 0xFF are written as two bytes, lead byte first.
        const size_t m = code > 0xFF ? 2 : 1;
        if (*outLeft < m) return Fail(E2BIG);
        if (m == 2) {
            (*out)[0] = static_cast<char>(code >> 8);
            (*out)[1] = static_cast<char>(code & 0xFF);
        } else {
            (*out)[0] = static_cast<char>(code);
        }
        *out += m;
        *outLeft -= m;
        *in += n;
        *inLeft -= n;
    }
    return 0;
}

}  // namespace

extern "C" {

// Any other pair of names, or a failed allocation, gives (iconv_t)-1 with errno EINVAL.
iconv_t iconv_open(const char* to, const char* from) {
    Way* way = nullptr;
    if (IsUtf8(to) && IsCp932(from)) way = new (std::nothrow) Way(Way::ToUtf8);
    if (IsCp932(to) && IsUtf8(from)) way = new (std::nothrow) Way(Way::FromUtf8);
    if (way == nullptr) {
        errno = EINVAL;
        return reinterpret_cast<iconv_t>(-1);
    }
    return reinterpret_cast<iconv_t>(way);
}

size_t iconv(iconv_t cd, char** __restrict in, size_t* __restrict inLeft, char** __restrict out,
             size_t* __restrict outLeft) {
    // A call with no input is the reset-or-flush form; neither direction keeps state, so it writes
    // nothing and returns 0.
    if (in == nullptr || *in == nullptr) return 0;  // both ways keep no shift state
    return *reinterpret_cast<Way*>(cd) == Way::ToUtf8 ? ToUtf8(in, inLeft, out, outLeft)
                                                      : FromUtf8(in, inLeft, out, outLeft);
}

int iconv_close(iconv_t cd) {
    delete reinterpret_cast<Way*>(cd);
    return 0;
}
}
