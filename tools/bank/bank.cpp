/*
 * Collects question rows from bank files into a BankBuilder and writes them out as one Bank; it
 * also reads and writes the small counts text, lists a bank back as TSV and builds a bank from a
 * missed list. AddFile reads a file and hands its bytes to AddText, which parses rows with the
 * game's bank reader and reports each problem to the shared ErrorList. AddText keeps only the rows
 * that pass, sorted into fan and general, and checks them for duplicates against every file added
 * so far. Finish must come after all files: it checks the totals and the category spread, and it
 * fills the Bank only when the list holds no error.
 */
#include "bank/bank.h"

#include <cstring>
#include <set>

#include "data/bank/bank_reader.h"
#include "data/files/data_files.h"
#include "data/files/file_io.h"
#include "data/files/missed_file.h"
#include "data/files/sjis.h"

namespace {

// Only '/' counts as a separator: 'banks/fan.tsv' gives 'fan.tsv'.
std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool IsFanFile(const std::string& path) { return BaseName(path) == "fan.tsv"; }

// lastLine_ is set after AddText so that a total-count error in Finish points at the last of these
// lines, not at the last parsed row.
void BankBuilder::AddLines(const std::string& file, const std::vector<std::string>& lines, bool fan) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    AddText(file, text, fan);
    lastLine_ = static_cast<int>(lines.size());
}

void BankBuilder::AddText(const std::string& file, std::string_view bytes, bool fan) {
    // The rows, their conversions and the checks of each row are the game's
    // own bank reader's; what only the world's bank needs is checked here.
    BankRows rows = ReadBankRows(bytes);
    // Remembered for Finish, which names the last file and row when the total is too large.
    lastFile_ = file;
    lastLine_ = 0;
    if (!rows.refused.empty()) {
        errors_->Add(file, 0, rows.refused);
        return;
    }
    std::vector<std::string> reasons;
    for (const BankRow& row : rows.rows) {
        lastLine_ = row.line;
        auto fail = [&](const std::string& message) { errors_->Add(file, row.line, message); };
        // reasons is reused from row to row and cleared so one row's messages are not repeated for
        // the next.
        reasons.clear();
        Row r{};
        // Every reason is reported, and a bad row still gets its column and category checks, so a
        // single run shows every problem the row has.
        const bool good = MakeBankQuestion(row, &r.plain, &reasons);
        for (const std::string& why : reasons) fail(why);
        if (row.columns > kBankColumns)
            fail("列が多すぎます（" + std::to_string(row.columns) +
                 " 列。問題、正解、誤答1〜3、分野、出典の 7 列まで）");
        // The world's general questions are spread over categories, so
        // each of its rows names one.
        r.category = Trim(row.field[kColCategory]);
        // Only rows that reach the last wrong-answer column get this message, and it tells an
        // empty category column apart from a missing one.
        if (row.present[kColWrong3] && r.category.empty())
            fail(row.present[kColCategory] ? "分野が空です" : "分野の列がありません");
        // Rows with any error are left out of both the bank and the duplicate map.
        if (!good || row.columns > kBankColumns || r.category.empty()) continue;
        // The question field has a fixed size and may lack a terminator, so strnlen bounds it;
        // these bytes are the duplicate key.
        const std::string question(r.plain.question, strnlen(r.plain.question, sizeof r.plain.question));
        // Fan and general rows share one map, so the same question in fan.tsv and in another file
        // is also a duplicate; the first occurrence keeps its place.
        auto dup = seen_.find(question);
        if (dup != seen_.end()) {
            fail("同じ問題が " + dup->second + " にもあります");
            continue;
        }
        seen_[question] = file + ":" + std::to_string(row.line);
        if (fan) {
            fan_.push_back(r);
        } else {
            general_.push_back(r);
            // Only general rows count toward the category spread.
            categories_[r.category] += 1;
        }
    }
}

bool BankBuilder::AddFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string err;
    if (!ReadFileBytes(path, &bytes, &err)) {
        errors_->Add(path, 0, err);
        return false;
    }
    AddText(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
            IsFanFile(path));
    return true;
}

// Adds its own checks to the errors already in the list and returns false if the list holds any
// error at all, so rows rejected earlier also block the output.
bool BankBuilder::Finish(Bank* out) {
    int total = static_cast<int>(fan_.size() + general_.size());
    const std::string where = lastFile_.empty() ? "question bank" : lastFile_;
    if (total > kQuizRecords)
        errors_->Add(where, lastLine_,
                     std::to_string(total) + " questions in all, the bank holds at most " +
                         std::to_string(kQuizRecords));
    if (general_.empty())
        errors_->Add(where, 0, "no general questions: the normal mode would have none to ask");
    if (!sample_) {
        if (static_cast<int>(categories_.size()) < kMinGeneralCategories)
            errors_->Add(where, 0,
                         "general questions in " + std::to_string(categories_.size()) +
                             " categories, at least " + std::to_string(kMinGeneralCategories) + " wanted");
        for (const auto& [name, count] : categories_) {
            // The category named 算数 gets its own smaller cap, kMaxArithmetic, instead of
            // kMaxPerCategory.
            int limit = name == "算数" ? kMaxArithmetic : kMaxPerCategory;
            if (count > limit)
                errors_->Add(where, 0,
                             "category " + Quote(name) + " has " + std::to_string(count) +
                                 " general questions, at most " + std::to_string(limit));
        }
    }
    if (!errors_->empty()) return false;
    out->records.clear();
    // Fan records go first; fanCount marks where the general ones begin.
    for (const Row& r : fan_) out->records.push_back(r.plain);
    for (const Row& r : general_) out->records.push_back(r.plain);
    out->fanCount = static_cast<int>(fan_.size());
    out->generalCount = static_cast<int>(general_.size());
    return true;
}

std::string CountsText(int fanCount, int generalCount) {
    return "fan " + std::to_string(fanCount) + "\ngeneral " + std::to_string(generalCount) + "\n";
}

// Lines that are not exactly a word followed by a number from 0 to kQuizRecords are skipped, and a
// later 'fan' or 'general' line overrides an earlier one. The outputs are written only for lines
// that were found, and the call fails unless both kinds appeared.
bool ReadCounts(const std::string& path, int* fanCount, int* generalCount, std::string* err) {
    ErrorList errors;
    std::vector<std::string> lines;
    if (!ReadSourceLines(path, &lines, &errors)) {
        *err = errors.Text();
        return false;
    }
    bool haveFan = false, haveGeneral = false;
    for (const std::string& line : lines) {
        std::vector<std::string> w = SplitWords(StripComment(line));
        long v = 0;
        if (w.size() != 2 || !ParseInt(w[1], 0, kQuizRecords, &v)) continue;
        if (w[0] == "fan") {
            *fanCount = static_cast<int>(v);
            haveFan = true;
        } else if (w[0] == "general") {
            *generalCount = static_cast<int>(v);
            haveGeneral = true;
        }
    }
    if (!haveFan || !haveGeneral) {
        *err = path + ": expected the lines 'fan N' and 'general N'";
        return false;
    }
    return true;
}

std::string ListBank(const QUIZ_ST* records, int count) {
    std::string out = "question\tright answer\twrong 1\twrong 2\twrong 3\n";
    for (int i = 0; i < count; ++i) {
        const QUIZ_ST& q = records[i];
        // A slot with an empty question holds no record and is left out of the listing.
        if (q.question[0] == 0) continue;
        out += SjisToUtf8(std::string(q.question, strnlen(q.question, sizeof q.question)));
        for (const auto& a : q.answer) out += "\t" + SjisToUtf8(std::string(a, strnlen(a, sizeof a)));
        out += "\n";
    }
    return out;
}

bool BankFromMissed(const std::vector<QUIZ_ST>& used, const std::string& missedPath, Bank* out,
                    std::vector<std::string>* notes, std::string* err) {
    // The game plays a missed list with the same code.
    std::vector<MissedSkip> skipped;
    if (!QuestionsFromMissed(used, missedPath, &out->records, &skipped, err)) return false;
    for (const MissedSkip& s : skipped)
        notes->push_back(
            missedPath + ":" + std::to_string(s.line) + ": " +
            (s.damaged ? "damaged line skipped" : "question not in the bank, skipped: " + Quote(s.question)));
    if (out->records.empty()) {
        *err = missedPath + ": no question of it was found in the bank";
        return false;
    }
    // Every question found becomes a general one, so fanCount is 0.
    out->fanCount = 0;
    out->generalCount = static_cast<int>(out->records.size());
    return true;
}
