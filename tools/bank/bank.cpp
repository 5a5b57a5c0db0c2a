#include "bank/bank.h"

#include <cstring>
#include <set>

#include "data/files/data_files.h"
#include "data/files/missed_file.h"
#include "data/files/sjis.h"

namespace {

const char* const kFieldNames[] = {
    "question", "right answer", "wrong answer 1", "wrong answer 2", "wrong answer 3", "category", "note"};

// A first line naming the columns is skipped, in English or Japanese.
bool IsHeader(const std::vector<std::string>& fields) {
    static const std::set<std::string> names = {"question", "Question", "問題", "設問", "質問"};
    return !fields.empty() && names.count(Trim(fields[0])) > 0;
}

std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool IsFanFile(const std::string& path) { return BaseName(path) == "fan.tsv"; }

void BankBuilder::AddLines(const std::string& file, const std::vector<std::string>& lines, bool fan) {
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // Only a whole line is a comment here: answers may hold a '#'.
        if (Trim(line).empty() || line[0] == '#') continue;
        std::vector<std::string> fields = SplitTabs(line);
        if (i == 0 && IsHeader(fields)) continue;
        AddRow(file, static_cast<int>(i) + 1, fields, fan);
    }
    lastFile_ = file;
    lastLine_ = static_cast<int>(lines.size());
}

bool BankBuilder::AddFile(const std::string& path) {
    std::vector<std::string> lines;
    if (!ReadSourceLines(path, &lines, errors_)) return false;
    AddLines(path, lines, IsFanFile(path));
    return true;
}

void BankBuilder::AddRow(const std::string& file, int line, const std::vector<std::string>& fields,
                         bool fan) {
    auto fail = [&](const std::string& message) { errors_->Add(file, line, message); };
    if (fields.size() < 6 || fields.size() > 7) {
        fail(
            "expected 6 or 7 tab-separated columns (question, right answer, three wrong answers, "
            "category, note), found " +
            std::to_string(fields.size()));
        return;
    }
    // The note may stay empty: it is a remark for the authors and never stored.
    bool bad = false;
    for (int f = 0; f < 6; ++f) {
        if (Trim(fields[f]).empty()) {
            fail("empty " + std::string(kFieldNames[f]));
            bad = true;
        }
    }
    if (bad) return;

    std::string sjis[5];
    for (int f = 0; f < 5; ++f) {
        std::string why;
        if (!ToSjis(fields[f], &sjis[f], &why)) {
            fail(std::string(kFieldNames[f]) + ": " + why);
            bad = true;
            continue;
        }
        // The bank stores every byte shifted up by K; a byte that would
        // become 0 would end the text early, so it cannot be stored.
        for (size_t k = 0; k < sjis[f].size(); ++k) {
            if (static_cast<unsigned char>(sjis[f][k] + kQuizShift) == 0) {
                size_t start = k;
                if (k > 0 && SjisCharLength(static_cast<unsigned char>(sjis[f][k - 1])) == 2) start = k - 1;
                fail(std::string(kFieldNames[f]) + ": the character " +
                     Quote(SjisToUtf8(sjis[f].substr(start, k - start + 1))) +
                     " cannot be stored in the question bank");
                bad = true;
                break;
            }
        }
    }
    if (bad) return;

    std::string half;
    if (!AllFullWidth(sjis[0], &half)) {
        fail("question: half-width character " + Quote(half) +
             "; a question takes full-width characters only");
        bad = true;
    }
    int chars = SjisCharCount(sjis[0]);
    if (chars > kMaxQuestionChars) {
        fail("question: " + std::to_string(chars) + " characters, at most " +
             std::to_string(kMaxQuestionChars));
        bad = true;
    }
    for (int f = 1; f < 5; ++f) {
        if (static_cast<int>(sjis[f].size()) > kMaxAnswerBytes) {
            fail(std::string(kFieldNames[f]) + ": " + std::to_string(sjis[f].size()) + " bytes, at most " +
                 std::to_string(kMaxAnswerBytes) + " (14 full-width characters)");
            bad = true;
        }
    }
    for (int a = 1; a < 5; ++a) {
        for (int b = a + 1; b < 5; ++b) {
            if (sjis[a] == sjis[b]) {
                fail(std::string(kFieldNames[a]) + " and " + kFieldNames[b] +
                     " are the same: " + Quote(fields[a]));
                bad = true;
            }
        }
    }
    auto dup = seen_.find(sjis[0]);
    if (dup != seen_.end()) {
        fail("question already asked at " + dup->second);
        bad = true;
    } else {
        seen_[sjis[0]] = file + ":" + std::to_string(line);
    }
    if (bad) return;

    Row row{};
    std::memcpy(row.plain.question, sjis[0].data(), sjis[0].size());
    for (int a = 0; a < 4; ++a) std::memcpy(row.plain.answer[a], sjis[a + 1].data(), sjis[a + 1].size());
    row.category = Trim(fields[5]);
    if (fan) {
        fan_.push_back(row);
    } else {
        general_.push_back(row);
        categories_[row.category] += 1;
    }
}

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
            int limit = name == "算数" ? kMaxArithmetic : kMaxPerCategory;
            if (count > limit)
                errors_->Add(where, 0,
                             "category " + Quote(name) + " has " + std::to_string(count) +
                                 " general questions, at most " + std::to_string(limit));
        }
    }
    if (!errors_->empty()) return false;
    out->records.clear();
    for (const Row& r : fan_) out->records.push_back(r.plain);
    for (const Row& r : general_) out->records.push_back(r.plain);
    out->fanCount = static_cast<int>(fan_.size());
    out->generalCount = static_cast<int>(general_.size());
    return true;
}

std::string CountsText(int fanCount, int generalCount) {
    return "fan " + std::to_string(fanCount) + "\ngeneral " + std::to_string(generalCount) + "\n";
}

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
    out->fanCount = 0;
    out->generalCount = static_cast<int>(out->records.size());
    return true;
}
