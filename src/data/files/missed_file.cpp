/*
 * Reads and writes the missed-question list as tab-separated UTF-8 lines. FormatMissedLine blanks
 * tabs and line breaks inside fields through Clean, and ParseMissedLine splits a line back into
 * five fields through Split. ReadMissedFile streams the file in 64 KB reads, builds one line at a
 * time and hands each result to a callback. QuestionsFromMissed uses that callback to match each
 * missed question, converted to Shift-JIS, against the bank's texts.
 */
#include "data/files/missed_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "data/files/sjis.h"
#include "platform/os/os.h"

namespace {

constexpr int kColumns = 5;
// Longer lines keep only their first 64 KB, have the rest dropped and are reported as damaged.
constexpr size_t kMaxLine = 64 * 1024;

std::string Clean(const std::string& field) {
    std::string out = field;
    for (char& c : out) {
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    return out;
}

// Empty fields are kept, so "a\t\tb" gives three fields and "" gives one. The result is never
// empty.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == '\t') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

}  // namespace

std::string MissedHeader() { return "日時\tモード\t問題\t正解\tあなたの答え\n"; }

std::string FormatMissedLine(const MissedQuestion& q) {
    return Clean(q.date) + '\t' + Clean(q.mode) + '\t' + Clean(q.question) + '\t' + Clean(q.rightAnswer) +
           '\t' + Clean(q.given) + '\n';
}

bool ParseMissedLine(std::string line, MissedQuestion* out) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);  // a BOM left by an editor
    const std::vector<std::string> f = Split(line);
    // Five fields need at least four tabs, and any columns past the fifth are ignored. A header is
    // refused by its third column.
    if (static_cast<int>(f.size()) < kColumns || f[2].empty() || f[2] == "問題") return false;
    *out = {f[0], f[1], f[2], f[3], f[4]};
    return true;
}

bool ReadMissedFile(const std::string& path,
                    const std::function<void(long line, const MissedQuestion* q)>& each, std::string* err) {
    std::FILE* f = zq_os::OpenFile(path, "rb");
    if (f == nullptr) {
        if (err) *err = path + ": " + std::strerror(errno);
        return false;
    }
    long lineNo = 0;
    std::string line;
    bool tooLong = false;
    // Runs at each '\n' and once more for a last line without one, so line numbers start at 1. A
    // lone "\r" counts as blank, because `line` still holds the '\r' here.
    auto finish = [&]() {
        ++lineNo;
        MissedQuestion q;
        if (!tooLong && ParseMissedLine(line, &q)) {
            each(lineNo, &q);
        } else {
            const bool blank = line.empty() || line == "\r";
            const bool header = !tooLong && line.find("\t問題\t") != std::string::npos;
            if (tooLong || (!blank && !header)) each(lineNo, nullptr);
        }
        line.clear();
        tooLong = false;
    };
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        for (size_t i = 0; i < n; ++i) {
            if (buf[i] == '\n') {
                finish();
            } else if (line.size() < kMaxLine) {
                line += buf[i];
            } else {
                tooLong = true;
            }
        }
    }
    // Handles a final line the file ends without a newline.
    if (!line.empty() || tooLong) finish();
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed && err) *err = path + ": read error";
    return !failed;
}

bool QuestionsFromMissed(const std::vector<QUIZ_ST>& used, const std::string& path, std::vector<QUIZ_ST>* out,
                         std::vector<MissedSkip>* skipped, std::string* err) {
    std::map<std::string, size_t> byText;  // Shift-JIS question -> its record in `used`
    for (size_t i = 0; i < used.size(); ++i) {
        const QUIZ_ST& q = used[i];
        // Empty questions are not indexed. For a text held twice, emplace keeps the first record.
        if (q.question[0] != 0)
            byText.emplace(std::string(q.question, strnlen(q.question, sizeof q.question)), i);
    }
    std::set<size_t> taken;
    out->clear();
    return ReadMissedFile(
        path,
        [&](long line, const MissedQuestion* m) {
            if (m == nullptr) {
                skipped->push_back({line, true, {}});
                return;
            }
            bool ok = false;
            const std::string sjis = Utf8ToSjis(m->question, &ok);
            // A question that cannot be converted to Shift-JIS is skipped like one the bank lacks.
            const auto found = ok ? byText.find(sjis) : byText.end();
            if (found == byText.end()) {
                skipped->push_back({line, false, m->question});
                return;
            }
            // Record indexes already taken are not added again, so a repeated question keeps its
            // first position.
            if (taken.insert(found->second).second) out->push_back(used[found->second]);
        },
        err);
}
