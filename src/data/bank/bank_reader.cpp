#include "data/bank/bank_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "data/files/data_files.h"
#include "data/files/sjis.h"

namespace {

constexpr char32_t kBad = 0xFFFD;  // what a byte sequence that cannot be decoded becomes

void AppendUtf8(std::string* out, char32_t c) {
    if (c < 0x80) {
        out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (c >> 6)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (c >> 12)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (c >> 18)));
        out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// The character at s[*i] (strict UTF-8: no overlong forms, no surrogates);
// an invalid sequence gives kBad and moves on by one byte.
char32_t NextUtf8(std::string_view s, size_t* i, bool* valid) {
    const auto b0 = static_cast<unsigned char>(s[*i]);
    *valid = true;
    if (b0 < 0x80) {
        *i += 1;
        return b0;
    }
    int n = 0;
    char32_t c = 0, min = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 1, c = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 2, c = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 3, c = b0 & 0x07, min = 0x10000;
    }
    bool ok = n != 0 && s.size() - *i > static_cast<size_t>(n);
    for (int k = 1; ok && k <= n; ++k) {
        const auto b = static_cast<unsigned char>(s[*i + k]);
        if ((b & 0xC0) != 0x80) ok = false;
        c = (c << 6) | (b & 0x3F);
    }
    if (!ok || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        *valid = false;
        *i += 1;
        return kBad;
    }
    *i += n + 1;
    return c;
}

std::u32string ToChars(std::string_view utf8) {
    std::u32string out;
    size_t i = 0;
    bool valid = true;
    while (i < utf8.size()) out.push_back(NextUtf8(utf8, &i, &valid));
    return out;
}

std::string ToUtf8(std::u32string_view chars) {
    std::string out;
    for (char32_t c : chars) AppendUtf8(&out, c);
    return out;
}

// ---- Decoding the file -------------------------------------------------

struct Decoded {
    std::string text;  // UTF-8, line ends as in the file, kBad for what could not be read
    std::string encoding;
    std::string refused;
};

std::string DecodeUtf16(std::string_view b, bool bigEndian) {
    std::string out;
    out.reserve(b.size() * 3 / 2);
    auto unit = [&](size_t i) -> char32_t {
        const auto lo = static_cast<unsigned char>(b[i + (bigEndian ? 1 : 0)]);
        const auto hi = static_cast<unsigned char>(b[i + (bigEndian ? 0 : 1)]);
        return static_cast<char32_t>(hi << 8 | lo);
    };
    size_t i = 0;
    while (i + 1 < b.size()) {
        char32_t c = unit(i);
        i += 2;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < b.size()) {
            const char32_t low = unit(i);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            } else {
                c = kBad;
            }
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kBad;
        }
        AppendUtf8(&out, c);
    }
    if (i < b.size()) AppendUtf8(&out, kBad);  // an odd byte at the end
    return out;
}

std::string DecodeUtf8(std::string_view b) {
    std::string out;
    out.reserve(b.size());
    size_t i = 0;
    bool valid = true;
    while (i < b.size()) AppendUtf8(&out, NextUtf8(b, &i, &valid));
    return out;
}

bool SjisLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool SjisTrail(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

// Length of the well-formed Shift-JIS character at b[i], 0 when it is not one.
int SjisCharAt(std::string_view b, size_t i) {
    const auto c = static_cast<unsigned char>(b[i]);
    if (c < 0x80 || (c >= 0xA1 && c <= 0xDF)) return 1;
    if (SjisLead(c) && i + 1 < b.size() && SjisTrail(static_cast<unsigned char>(b[i + 1]))) return 2;
    return 0;
}

// Shift-JIS through the game's own conversion. The file is converted whole
// when it can be; otherwise line by line, and a line that fails character by
// character, so that what cannot be read becomes kBad in its own line and
// the rest of the file still reads. Line ends are ASCII bytes that never
// occur inside a two-byte character, so lines can be cut on the raw bytes.
std::string DecodeSjis(std::string_view b) {
    bool wellFormed = true;
    for (size_t i = 0; i < b.size() && wellFormed;) {
        const int n = SjisCharAt(b, i);
        if (n == 0) wellFormed = false;
        i += n;
    }
    if (wellFormed) {
        bool ok = true;
        std::string whole = SjisToUtf8(std::string(b), &ok);
        if (ok) return whole;
    }
    std::string out;
    size_t start = 0;
    while (start < b.size()) {
        size_t end = b.find('\n', start);
        end = end == std::string_view::npos ? b.size() : end + 1;
        const std::string_view line = b.substr(start, end - start);
        bool ok = true;
        std::string converted;
        bool lineWellFormed = true;
        for (size_t i = 0; i < line.size() && lineWellFormed;) {
            const int n = SjisCharAt(line, i);
            if (n == 0) lineWellFormed = false;
            i += n;
        }
        if (lineWellFormed) converted = SjisToUtf8(std::string(line), &ok);
        if (lineWellFormed && ok) {
            out += converted;
        } else {
            for (size_t i = 0; i < line.size();) {
                const auto c = static_cast<unsigned char>(line[i]);
                const int n = SjisCharAt(line, i);
                if (n == 0) {
                    AppendUtf8(&out, kBad);
                    i += 1;
                } else if (c < 0x80) {
                    out.push_back(static_cast<char>(c));
                    i += 1;
                } else {
                    bool one = true;
                    std::string u = SjisToUtf8(std::string(line.substr(i, n)), &one);
                    if (one) {
                        out += u;
                    } else {
                        AppendUtf8(&out, kBad);
                    }
                    i += n;
                }
            }
        }
        start = end;
    }
    return out;
}

// Counts of how well the bytes read as UTF-8 and as Shift-JIS.
void CountFaults(std::string_view b, size_t* utf8Faults, size_t* sjisFaults) {
    *utf8Faults = 0;
    *sjisFaults = 0;
    bool valid = true;
    for (size_t i = 0; i < b.size();) {
        NextUtf8(b, &i, &valid);
        if (!valid) ++*utf8Faults;
    }
    for (size_t i = 0; i < b.size();) {
        const int n = SjisCharAt(b, i);
        if (n == 0) ++*sjisFaults;
        i += n == 0 ? 1 : n;
    }
}

const char* const kNotText =
    "文字のファイルではないようです。表計算ソフトで「CSV」か「テキスト」の形式で保存したファイルを使ってくだ"
    "さい";

Decoded Decode(std::string_view b) {
    Decoded d;
    auto starts = [&](const char* bom, size_t n) {
        return b.size() >= n && std::memcmp(b.data(), bom, n) == 0;
    };
    if (starts("\xEF\xBB\xBF", 3)) {
        d.encoding = "UTF-8 (BOM)";
        d.text = DecodeUtf8(b.substr(3));
    } else if (starts("\xFF\xFE", 2)) {
        d.encoding = "UTF-16LE";
        d.text = DecodeUtf16(b.substr(2), false);
    } else if (starts("\xFE\xFF", 2)) {
        d.encoding = "UTF-16BE";
        d.text = DecodeUtf16(b.substr(2), true);
    } else {
        size_t nuls = 0, oddNuls = 0;
        for (size_t i = 0; i < b.size(); ++i) {
            if (b[i] == 0) {
                ++nuls;
                if (i % 2 == 1) ++oddNuls;
            }
        }
        if (nuls > 0) {
            // Latin text saved as UTF-16 without its mark has a 0 in every
            // other byte; say so, since saving it again fixes it.
            if (nuls * 4 >= b.size() && (oddNuls * 10 >= nuls * 9 || oddNuls * 10 <= nuls))
                d.refused =
                    "UTF-16 のファイルですが、先頭の目印（BOM）がありません。UTF-8 か、BOM つきの UTF-16 "
                    "で保存し直してください";
            else
                d.refused = kNotText;
            return d;
        }
        size_t utf8Faults = 0, sjisFaults = 0;
        CountFaults(b, &utf8Faults, &sjisFaults);
        if (utf8Faults == 0 || utf8Faults < sjisFaults) {
            d.encoding = "UTF-8";
            d.text = DecodeUtf8(b);
        } else {
            d.encoding = "Shift-JIS";
            d.text = DecodeSjis(b);
        }
    }
    // Mostly undecodable or full of control codes: not a text at all.
    size_t chars = 0, faults = 0;
    bool valid = true;
    for (size_t i = 0; i < d.text.size();) {
        const char32_t c = NextUtf8(d.text, &i, &valid);
        ++chars;
        if (c == kBad || c == 0 || (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) ++faults;
    }
    if (faults * 4 > chars) {
        d.refused = kNotText;
        d.text.clear();
    }
    return d;
}

// ---- Splitting rows ----------------------------------------------------

struct Record {
    int line = 0;
    std::vector<std::string> fields;
};

// Splits the text into records of fields, as spreadsheets write CSV and TSV:
// a field that starts with a quote runs to the closing quote (a doubled
// quote inside stands for one, line ends inside belong to the field). A
// quote that is never closed is taken as a plain character, so one stray
// quote costs its own row and not the rest of the file. Lines are counted
// as the file's own (CR LF, LF or CR each end one). At most `limit` records
// (0: all).
class Splitter {
 public:
    Splitter(std::string_view text, char delimiter) : t_(text), d_(delimiter) {}

    bool Next(Record* r, bool* comment) {
        if (p_ >= t_.size()) return false;
        r->line = line_;
        r->fields.clear();
        *comment = t_[p_] == '#';
        const size_t start = p_;
        const int startLine = line_;
        if (!ReadRecord(r, true)) {
            p_ = start;
            line_ = startLine;
            r->fields.clear();
            ReadRecord(r, false);
        }
        return true;
    }

 private:
    // Length of the line end at q (0 when none).
    size_t LineEnd(size_t q) const {
        if (q >= t_.size()) return 0;
        if (t_[q] == '\n') return 1;
        if (t_[q] == '\r') return (q + 1 < t_.size() && t_[q + 1] == '\n') ? 2 : 1;
        return 0;
    }

    bool ReadRecord(Record* r, bool quotes) {
        std::string field;
        while (true) {
            if (quotes && field.empty() && p_ < t_.size() && t_[p_] == '"') {
                size_t q = p_ + 1;
                int lines = 0;
                std::string inside;
                bool closed = false;
                while (q < t_.size()) {
                    if (t_[q] == '"') {
                        if (q + 1 < t_.size() && t_[q + 1] == '"') {
                            inside.push_back('"');
                            q += 2;
                            continue;
                        }
                        closed = true;
                        ++q;
                        break;
                    }
                    const size_t e = LineEnd(q);
                    if (e > 0) {
                        ++lines;
                        inside.push_back('\n');
                        q += e;
                        continue;
                    }
                    inside.push_back(t_[q]);
                    ++q;
                }
                if (!closed) return false;
                field = inside;
                line_ += lines;
                p_ = q;
                // Anything between the closing quote and the delimiter is
                // kept as written.
            }
            while (p_ < t_.size() && t_[p_] != d_ && LineEnd(p_) == 0) field.push_back(t_[p_++]);
            r->fields.push_back(field);
            field.clear();
            if (p_ >= t_.size()) return true;
            if (t_[p_] == d_) {
                ++p_;
                continue;
            }
            p_ += LineEnd(p_);
            ++line_;
            return true;
        }
    }

    std::string_view t_;
    char d_;
    size_t p_ = 0;
    int line_ = 1;
};

// Trims ASCII white space and the full-width space.
std::string TrimSpaces(const std::string& s) {
    std::u32string c = ToChars(s);
    auto space = [](char32_t x) { return x == ' ' || x == '\t' || x == '\r' || x == '\n' || x == 0x3000; };
    size_t a = 0, b = c.size();
    while (a < b && space(c[a])) ++a;
    while (b > a && space(c[b - 1])) --b;
    return ToUtf8(std::u32string_view(c).substr(a, b - a));
}

bool Blank(const Record& r) {
    for (const std::string& f : r.fields)
        if (!TrimSpaces(f).empty()) return false;
    return true;
}

// The delimiter that gives the first rows five to seven columns most often:
// tab, comma or semicolon (in that order when they tie).
char FindDelimiter(std::string_view text) {
    const char candidates[] = {'\t', ',', ';'};
    char best = '\t';
    int bestScore = -1;
    size_t bestWidth = 0;
    for (char d : candidates) {
        Splitter s(text, d);
        Record r;
        bool comment = false;
        int score = 0, seen = 0;
        size_t width = 0;
        while (seen < 30 && s.Next(&r, &comment)) {
            if (comment || Blank(r)) continue;
            ++seen;
            if (r.fields.size() >= 5 && r.fields.size() <= 7) ++score;
            width = std::max(width, r.fields.size());
        }
        if (score > bestScore || (score == bestScore && score == 0 && width > bestWidth)) {
            best = d;
            bestScore = score;
            bestWidth = width;
        }
    }
    return best;
}

// ---- The header --------------------------------------------------------

// A header cell made comparable: no spaces or underscores, ASCII in lower
// case, full-width letters and digits as ASCII.
std::string HeaderKey(const std::string& cell) {
    std::string out;
    for (char32_t c : ToChars(TrimSpaces(cell))) {
        if (c >= 0xFF01 && c <= 0xFF5E) c -= 0xFEE0;
        if (c == ' ' || c == '_' || c == '-' || c == 0x3000) continue;
        if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
        AppendUtf8(&out, c);
    }
    return out;
}

int HeaderColumn(const std::string& cell) {
    static const struct {
        const char* key;
        int column;
    } kNames[] = {
        {"問題", kColQuestion},       {"設問", kColQuestion},     {"質問", kColQuestion},
        {"question", kColQuestion},   {"正解", kColAnswer},       {"答え", kColAnswer},
        {"こたえ", kColAnswer},       {"answer", kColAnswer},     {"rightanswer", kColAnswer},
        {"correct", kColAnswer},      {"誤答1", kColWrong1},      {"wrong1", kColWrong1},
        {"wronganswer1", kColWrong1}, {"誤答2", kColWrong2},      {"wrong2", kColWrong2},
        {"wronganswer2", kColWrong2}, {"誤答3", kColWrong3},      {"wrong3", kColWrong3},
        {"wronganswer3", kColWrong3}, {"分野", kColCategory},     {"カテゴリ", kColCategory},
        {"カテゴリー", kColCategory}, {"ジャンル", kColCategory}, {"category", kColCategory},
        {"出典", kColNote},           {"メモ", kColNote},         {"備考", kColNote},
        {"note", kColNote},           {"source", kColNote},
    };
    const std::string key = HeaderKey(cell);
    for (const auto& n : kNames)
        if (key == n.key) return n.column;
    return -1;
}

// ---- Making a row fit --------------------------------------------------

// Half-width katakana U+FF61..U+FF9F as full-width characters.
constexpr char16_t kFullKana[] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5,
    0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3,
    0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC,
    0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4,
    0x30E6, 0x30E8, 0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C};
static_assert(sizeof kFullKana / sizeof kFullKana[0] == 0xFF9F - 0xFF61 + 1);

// The kana with its voiced mark (dakuten) or half-voiced mark (handakuten)
// combined, or 0 when it takes none.
char32_t Combine(char32_t kana, bool half) {
    char32_t k = kana;
    if (k >= 0x3041 && k <= 0x3096) k += 0x60;  // hiragana: the same pattern as katakana
    const char32_t shift = kana - k;
    const bool haRow = k == 0x30CF || k == 0x30D2 || k == 0x30D5 || k == 0x30D8 || k == 0x30DB;
    if (half) return haRow ? kana + 2 : 0;
    if (haRow) return kana + 1;
    if (k >= 0x30AB && k <= 0x30C2 && (k - 0x30AB) % 2 == 0) return kana + 1;  // カ..チ
    if (k == 0x30C4 || k == 0x30C6 || k == 0x30C8) return kana + 1;            // ツ テ ト
    if (k == 0x30A6 && shift == 0) return 0x30F4;                              // ヴ
    return 0;
}

// Characters spreadsheets and other systems write where code page 932 has
// a character of the same look under another number.
char32_t Equivalent(char32_t c) {
    switch (c) {
        case 0x301C:
            return 0xFF5E;  // 〜 wave dash
        case 0x2014:
            return 0x2015;  // — em dash
        case 0x2212:
            return 0xFF0D;  // − minus sign
        case 0x2016:
            return 0x2225;  // ‖ double bar
        case 0x00A2:
            return 0xFFE0;  // ¢
        case 0x00A3:
            return 0xFFE1;  // £
        case 0x00AC:
            return 0xFFE2;  // ¬
        case 0x00A5:
            return 0xFFE5;  // ¥ (code page 932 would store a backslash)
        case 0x203E:
            return 0xFFE3;  // ‾ (a tilde there)
        default:
            return c;
    }
}

// The field made to fit: spaces around it gone, line breaks and tabs inside
// it as spaces, half-width katakana full-width with their marks combined
// and, in a question, every half-width character full-width as well.
std::u32string Fit(const std::string& field, bool question) {
    std::u32string in = ToChars(TrimSpaces(field));
    std::u32string out;
    for (size_t i = 0; i < in.size(); ++i) {
        char32_t c = in[i];
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
        if (c >= 0xFF61 && c <= 0xFF9F) c = kFullKana[c - 0xFF61];
        if ((c == 0x309B || c == 0x3099 || c == 0x309C || c == 0x309A) && !out.empty()) {
            const bool half = c == 0x309C || c == 0x309A;
            const char32_t combined = Combine(out.back(), half);
            if (combined != 0) {
                out.back() = combined;
                continue;
            }
            if (c == 0x3099) c = 0x309B;
            if (c == 0x309A) c = 0x309C;
        }
        c = Equivalent(c);
        if (question) {
            if (c == ' ') c = 0x3000;
            if (c > ' ' && c < 0x7F) c += 0xFEE0;
        }
        out.push_back(c);
    }
    return out;
}

// A short quotation of a text for a message.
std::string Excerpt(std::u32string_view s) {
    constexpr size_t kMax = 16;
    if (s.size() <= kMax) return ToUtf8(s);
    return ToUtf8(s.substr(0, kMax)) + "…";
}

std::string CharName(char32_t c) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || (c >= 0x200B && c <= 0x200F) || c == 0xFEFF ||
        (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF))
        return std::string("見えない文字（") + code + "）";
    std::string out = "「";
    AppendUtf8(&out, c);
    return out + "」（" + code + "）";
}

const char* const kColumnNames[kBankColumns] = {"問題", "正解", "誤答1", "誤答2", "誤答3", "分野", "出典"};

// The Shift-JIS form of a fitted field (`converted` when the caller has it
// already); false with the reason when some character has none or cannot be
// stored in the bank.
bool FieldToSjis(const std::u32string& chars, const char* name, const std::string* converted,
                 std::string* sjis, std::vector<std::string>* reasons) {
    bool ok = true;
    *sjis = converted ? *converted : Utf8ToSjis(ToUtf8(chars), &ok);
    const size_t before = reasons->size();
    if (!ok) {
        // Character by character, to name each one that has no form.
        std::u32string named;
        for (char32_t c : chars) {
            if (named.find(c) != std::u32string::npos) continue;
            bool one = true;
            std::string u;
            AppendUtf8(&u, c);
            if (c == kBad) {
                one = false;
            } else {
                Utf8ToSjis(u, &one);
            }
            if (one) continue;
            named.push_back(c);
            if (c == kBad)
                reasons->push_back(
                    std::string(name) +
                    "に読めない文字があります（文字コードのちがうファイルが混ざっていませんか）");
            else
                reasons->push_back(std::string(name) + "の" + CharName(c) +
                                   "はゲームで表示できない文字です（Shift-JIS にありません）");
        }
        if (reasons->size() == before)
            reasons->push_back(std::string(name) + "を Shift-JIS に変えられません");
        return false;
    }
    for (char32_t c : chars) {
        if (c < 0x20 || c == 0x7F) {
            reasons->push_back(std::string(name) + "に" + CharName(c) + "があります");
            return false;
        }
    }
    // The bank stores every byte raised by its shift; a byte that would
    // become 0 would end the text early, so it cannot be stored.
    for (size_t k = 0; k < sjis->size(); ++k) {
        if (static_cast<unsigned char>((*sjis)[k] + kQuizShift) == 0) {
            reasons->push_back(std::string(name) + "に問題集にしまえない文字があります");
            return false;
        }
    }
    return true;
}

}  // namespace

const char* BankColumnName(int column) {
    return column >= 0 && column < kBankColumns ? kColumnNames[column] : "";
}

std::string BankProblemLine(const BankProblem& p) {
    if (p.line <= 0) return p.reason;
    return std::to_string(p.line) + " 行目：" + p.reason;
}

BankRows ReadBankRows(std::string_view bytes) {
    BankRows out;
    if (bytes.size() > kMaxBankFileBytes) {
        out.refused = "ファイルが大きすぎます（" + std::to_string(bytes.size()) +
                      " バイト）。問題集は 4 MB（4194304 バイト）までです";
        return out;
    }
    Decoded d = Decode(bytes);
    out.encoding = d.encoding;
    if (!d.refused.empty()) {
        out.refused = d.refused;
        return out;
    }
    const char delimiter = FindDelimiter(d.text);
    int column[kBankColumns];
    for (int c = 0; c < kBankColumns; ++c) column[c] = c;
    Splitter split(d.text, delimiter);
    Record r;
    bool comment = false, first = true;
    while (split.Next(&r, &comment)) {
        if (comment || Blank(r)) continue;
        if (first) {
            first = false;
            // A first row naming the question column (or any two columns)
            // is the header; its names say where each column is.
            int named = 0;
            int found[kBankColumns];
            for (int& f : found) f = -1;
            for (size_t i = 0; i < r.fields.size(); ++i) {
                const int c = HeaderColumn(r.fields[i]);
                if (c >= 0 && found[c] < 0) {
                    found[c] = static_cast<int>(i);
                    ++named;
                }
            }
            if (found[kColQuestion] == 0 || named >= 2) {
                out.header = true;
                for (int c = 0; c < kBankColumns; ++c)
                    if (found[c] >= 0) column[c] = found[c];
                continue;
            }
        }
        BankRow row;
        row.line = r.line;
        row.columns = static_cast<int>(r.fields.size());
        for (int c = 0; c < kBankColumns; ++c) {
            const size_t i = static_cast<size_t>(column[c]);
            row.present[c] = i < r.fields.size();
            if (row.present[c]) row.field[c] = r.fields[i];
        }
        out.rows.push_back(std::move(row));
    }
    return out;
}

bool MakeBankQuestion(const BankRow& row, QUIZ_ST* out, std::vector<std::string>* reasons) {
    const size_t before = reasons->size();
    int missing = 0;
    for (int c = 0; c <= kColWrong3; ++c)
        if (!row.present[c]) ++missing;
    if (missing > 0) {
        std::string names;
        for (int c = 0; c <= kColWrong3; ++c) {
            if (row.present[c]) continue;
            if (!names.empty()) names += "、";
            names += kColumnNames[c];
        }
        reasons->push_back("列が足りません（" + std::to_string(row.columns) + " 列しかありません。" + names +
                           "の列がありません）");
        return false;
    }
    std::u32string text[5];
    for (int c = 0; c < 5; ++c) {
        text[c] = Fit(row.field[c], c == kColQuestion);
        if (text[c].empty()) reasons->push_back(std::string(kColumnNames[c]) + "が空です");
    }
    if (reasons->size() > before) return false;

    // The five fields in one conversion (a fitted field holds no line
    // break); only a row that fails is converted field by field to name
    // what failed.
    std::string joined;
    for (int c = 0; c < 5; ++c) joined += ToUtf8(text[c]) + (c < 4 ? "\n" : "");
    bool allOk = true;
    const std::string all = Utf8ToSjis(joined, &allOk);
    std::string parts[5];
    int part = 0;
    for (char ch : all) {
        if (ch == '\n') {
            if (++part == 5) break;
        } else if (part < 5) {
            parts[part].push_back(ch);
        }
    }
    const bool together = allOk && part == 4;
    std::string sjis[5];
    bool convertible = true;
    for (int c = 0; c < 5; ++c)
        if (!FieldToSjis(text[c], kColumnNames[c], together ? &parts[c] : nullptr, &sjis[c], reasons))
            convertible = false;
    if (!convertible) return false;

    // The battle draws a question two bytes at a time, so every character
    // of it must be a two-byte one.
    int chars = 0;
    for (size_t i = 0; i < sjis[0].size(); ++chars) {
        const int n = SjisCharLength(static_cast<unsigned char>(sjis[0][i]));
        if (n == 1) {
            reasons->push_back("問題に半角の文字" + CharName(static_cast<unsigned char>(sjis[0][i])) +
                               "があります。全角にしてください");
            return false;
        }
        i += n;
    }
    if (chars > kBankQuestionChars)
        reasons->push_back("問題「" + Excerpt(text[0]) + "」が " +
                           std::to_string(chars - kBankQuestionChars) + " 文字長すぎます（" +
                           std::to_string(kBankQuestionChars) + " 文字まで）");
    for (int c = 1; c < 5; ++c) {
        const int over = static_cast<int>(sjis[c].size()) - kBankAnswerBytes;
        if (over > 0)
            reasons->push_back(std::string(kColumnNames[c]) + "「" + Excerpt(text[c]) + "」が " +
                               std::to_string((over + 1) / 2) + " 文字長すぎます（全角 " +
                               std::to_string(kBankAnswerBytes / 2) + " 文字まで）");
    }
    for (int a = 1; a < 5; ++a)
        for (int b = a + 1; b < 5; ++b)
            if (sjis[a] == sjis[b])
                reasons->push_back(std::string(kColumnNames[a]) + "と" + kColumnNames[b] + "が同じ「" +
                                   Excerpt(text[a]) + "」です");
    if (reasons->size() > before) return false;

    *out = QUIZ_ST{};
    std::memcpy(out->question, sjis[0].data(), sjis[0].size());
    for (int a = 0; a < 4; ++a) std::memcpy(out->answer[a], sjis[a + 1].data(), sjis[a + 1].size());
    return true;
}

BankReadResult ReadQuestionBank(std::string_view bytes) {
    BankReadResult result;
    BankRows rows = ReadBankRows(bytes);
    result.encoding = rows.encoding;
    if (!rows.refused.empty()) {
        result.refused = rows.refused;
        return result;
    }
    int unlisted = 0;
    std::vector<std::string> reasons;
    for (const BankRow& row : rows.rows) {
        QUIZ_ST q;
        reasons.clear();
        if (MakeBankQuestion(row, &q, &reasons)) {
            if (static_cast<int>(result.questions.size()) < kBankRoom)
                result.questions.push_back(q);
            else
                ++result.rowsBeyondRoom;
            continue;
        }
        for (const std::string& why : reasons) {
            if (static_cast<int>(result.problems.size()) < kMaxBankProblemsListed)
                result.problems.push_back({row.line, why});
            else
                ++unlisted;
        }
    }
    if (unlisted > 0)
        result.problems.push_back({0, "ほかに " + std::to_string(unlisted) + " 件の問題点があります"});
    if (result.questions.empty()) {
        result.refused = rows.rows.empty() ? "問題が 1 つもありません"
                                           : "使える問題が 1 つもありません。どの行にも直すところがあります";
    }
    return result;
}
