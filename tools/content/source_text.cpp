/*
 * Reads the content source files into lines and tokens, parses bounded integers, splits UTF-8 into
 * characters, converts and inspects Shift-JIS text, and collects errors that carry a file and a
 * line. ReadSourceLines yields the lines; callers then pass each through StripComment, SplitWords
 * or SplitTabs and ParseInt. ErrorList only gathers errors, and Text prints them in the order they
 * were added. ToSjis converts the whole text at once, and only when that fails converts it again
 * character by character to name the first character that cannot be converted.
 */
#include "source_text.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "data/files/sjis.h"

void ErrorList::Add(const std::string& file, int line, const std::string& message) {
    errors_.push_back({file, line, message});
}

std::string ErrorList::Text() const {
    std::string out;
    for (const SourceError& e : errors_) {
        out += e.file;
        // A line of 0 marks an error of the whole file, which prints as "file: message" with no
        // line number.
        if (e.line > 0) out += ":" + std::to_string(e.line);
        out += ": " + e.message + "\n";
    }
    return out;
}

bool ReadSourceLines(const std::string& path, std::vector<std::string>* lines, ErrorList* errors) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors->Add(path, 0, "cannot be read");
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    // The byte-order mark is dropped before splitting, so it never sticks to the start of the
    // first line.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    lines->clear();
    size_t start = 0;
    // Each '\n' ends one line, so lines[k - 1] is source line k. A final newline adds no empty
    // last line, and an empty file gives no lines at all.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // Only one trailing carriage return goes, so CRLF files read like LF files.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines->push_back(line);
        start = end + 1;
    }
    return true;
}

bool WriteTextFile(const std::string& path, const std::string& text, std::string* err) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    // After close the stream state reflects a failed open, write or flush alike, so this one check
    // covers all three.
    if (!out) {
        if (err) *err = path + ": cannot be written";
        return false;
    }
    return true;
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

std::string StripComment(const std::string& line) {
    size_t hash = line.find('#');
    // Everything from the first '#' on is dropped, even in the middle of a text, because nothing
    // here quotes a '#'.
    return Trim(hash == std::string::npos ? line : line.substr(0, hash));
}

std::vector<std::string> SplitWords(const std::string& s) {
    std::vector<std::string> words;
    size_t i = 0;
    // Runs of spaces and tabs separate words, so leading, trailing and repeated blanks give no
    // empty words.
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
        if (i > start) words.push_back(s.substr(start, i - start));
    }
    return words;
}

// Unlike SplitWords, every single tab separates: n tabs give n + 1 fields, two tabs in a row give
// an empty field, and an empty string gives one empty field.
std::vector<std::string> SplitTabs(const std::string& s) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        size_t tab = s.find('\t', start);
        if (tab == std::string::npos) {
            fields.push_back(s.substr(start));
            return fields;
        }
        fields.push_back(s.substr(start, tab - start));
        start = tab + 1;
    }
}

bool ParseInt(const std::string& s, long lo, long hi, long* out) {
    // Only an optional sign followed by digits reaches std::stol. Example: "-5" with lo 0 passes
    // these checks but fails the range check; "+" alone fails here.
    if (s.empty() || s.size() > 12) return false;
    size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    if (i == s.size()) return false;
    for (size_t k = i; k < s.size(); ++k)
        if (s[k] < '0' || s[k] > '9') return false;
    long v = std::stol(s);
    if (v < lo || v > hi) return false;
    *out = v;
    return true;
}

bool Utf8Chars(const std::string& s, std::vector<std::string>* chars) {
    chars->clear();
    size_t i = 0;
    while (i < s.size()) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        // The lead byte fixes the length: below 0x80 one byte, 0xC0 to 0xDF two, 0xE0 to 0xEF
        // three, 0xF0 and up four. A continuation byte (0x80 to 0xBF) in lead position gives 0 and
        // fails.
        size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        chars->push_back(s.substr(i, n));
        i += n;
    }
    return true;
}

namespace {

std::string EncodeUtf8(uint32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    return out;
}

// Symbols easy to tell apart come first; '#' starts a comment and never
// serves as a symbol.
const char kAsciiSymbols[] =
    ".,:;-=+*%@$&ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!?/\\|()[]{}<>^~_'\"`";

}  // namespace

std::string GeneratedSymbol(int index) {
    // sizeof counts the terminating zero, hence the -1. Example: index ascii gives U+4E00 and
    // ascii + 1 gives U+4E01.
    const int ascii = static_cast<int>(sizeof kAsciiSymbols) - 1;
    if (index < ascii) return std::string(1, kAsciiSymbols[index]);
    return EncodeUtf8(0x4E00 + static_cast<uint32_t>(index - ascii));
}

bool ToSjis(const std::string& utf8, std::string* sjis, std::string* why) {
    bool ok = true;
    *sjis = Utf8ToSjis(utf8, &ok);
    // The usual case: the whole text converts in one go.
    if (ok) return true;
    std::vector<std::string> chars;
    if (!Utf8Chars(utf8, &chars)) {
        if (why) *why = "the text is not valid UTF-8";
        return false;
    }
    for (const std::string& c : chars) {
        bool one = true;
        // Each character is converted on its own, so the first one that cannot be converted is
        // named.
        Utf8ToSjis(c, &one);
        if (!one) {
            if (why) *why = "the character " + Quote(c) + " has no Shift-JIS form";
            return false;
        }
    }
    // Reached when every character converts on its own but the whole text still does not.
    if (why) *why = "the text cannot be written in Shift-JIS";
    return false;
}

bool AllFullWidth(const std::string& sjis, std::string* first) {
    size_t i = 0;
    while (i < sjis.size()) {
        // A character one byte long is half-width and ends the check with that character reported.
        int n = SjisCharLength(static_cast<unsigned char>(sjis[i]));
        if (n == 1) {
            if (first) *first = SjisToUtf8(sjis.substr(i, 1));
            return false;
        }
        i += n;
    }
    return true;
}

int SjisCharCount(const std::string& sjis) {
    int count = 0;
    // Counts characters rather than bytes: each step advances by the length of the character whose
    // lead byte starts there.
    for (size_t i = 0; i < sjis.size(); i += SjisCharLength(static_cast<unsigned char>(sjis[i]))) ++count;
    return count;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }
