// Shift-JIS helpers. Game texts live in source files as UTF-8 and are turned
// into Shift-JIS once; data texts (names, questions, scripts) are Shift-JIS.
#pragma once

#include <string>

// The Shift-JIS form of a UTF-8 literal, converted once and kept.
const char* SJ(const char* utf8);
std::string Utf8ToSjis(const std::string& utf8, bool* ok = nullptr);
std::string SjisToUtf8(const std::string& sjis, bool* ok = nullptr);
// Byte length of the Shift-JIS character starting with byte b (1 or 2).
inline int SjisCharLength(unsigned char b) {
    return ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) ? 2 : 1;
}
