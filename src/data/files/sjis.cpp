#include "data/files/sjis.h"

#include <unordered_map>

#include "platform/os/os.h"

std::string Utf8ToSjis(const std::string& utf8, bool* ok) { return zq_os::ConvertText(true, utf8, ok); }

std::string SjisToUtf8(const std::string& sjis, bool* ok) { return zq_os::ConvertText(false, sjis, ok); }

const char* SJ(const char* utf8) {
    // Keyed by the literal's address: every call site passes the same
    // pointer each time, so each literal is converted once per run.
    static std::unordered_map<const char*, std::string> cache;
    auto it = cache.find(utf8);
    if (it == cache.end()) it = cache.emplace(utf8, Utf8ToSjis(utf8)).first;
    return it->second.c_str();
}
