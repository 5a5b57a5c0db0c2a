#include "data/files/sjis.h"

#include <iconv.h>

#include <cerrno>
#include <unordered_map>

namespace {

// Windows' code page 932 is what the game's texts were written in; plain
// Shift_JIS lacks its NEC and IBM extensions (circled digits, the wave dash).
constexpr const char* kSjisCode = "CP932";

int Utf8CharLength(unsigned char b) {
    if (b >= 0xF0) return 4;
    if (b >= 0xE0) return 3;
    if (b >= 0xC0) return 2;
    return 1;
}

// Converts with iconv; a character that has no form in the target (or a
// broken input sequence) becomes '?' and clears *ok, so a bad text still
// shows where it went wrong instead of vanishing.
std::string Convert(const char* to, const char* from, const std::string& in, bool sourceIsSjis, bool* ok) {
    if (ok) *ok = true;
    std::string out;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        if (ok) *ok = false;
        return out;
    }
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[256];
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, dst - buffer);
        if (r != static_cast<size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL: skip one character of the input.
        if (ok) *ok = false;
        size_t skip = sourceIsSjis ? SjisCharLength(static_cast<unsigned char>(*src))
                                   : Utf8CharLength(static_cast<unsigned char>(*src));
        if (skip > srcLeft) skip = srcLeft;
        src += skip;
        srcLeft -= skip;
        out.push_back('?');
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return out;
}

}  // namespace

std::string Utf8ToSjis(const std::string& utf8, bool* ok) {
    return Convert(kSjisCode, "UTF-8", utf8, false, ok);
}

std::string SjisToUtf8(const std::string& sjis, bool* ok) {
    return Convert("UTF-8", kSjisCode, sjis, true, ok);
}

const char* SJ(const char* utf8) {
    // Keyed by the literal's address: every call site passes the same
    // pointer each time, so each literal is converted once per run.
    static std::unordered_map<const char*, std::string> cache;
    auto it = cache.find(utf8);
    if (it == cache.end()) it = cache.emplace(utf8, Utf8ToSjis(utf8)).first;
    return it->second.c_str();
}
