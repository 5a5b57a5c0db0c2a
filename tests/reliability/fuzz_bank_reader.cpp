// The bank_reader fuzz entry: a player's question bank file in, the reader's
// promises checked on what comes out. Apart from the other entries, as it
// needs nothing of the running game.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data/bank/bank_reader.h"
#include "data/files/data_files.h"
#include "data/files/sjis.h"
#include "reliability/fuzz_entries.h"

namespace zqfuzz {

namespace {

// Formats up to two longs into 160 bytes; snprintf cuts off longer text.
std::string Fault(const char* fmt, long a = 0, long b = 0) {
    char text[160];
    std::snprintf(text, sizeof text, fmt, a, b);
    return text;
}

// Whole Shift-JIS characters only: no lead byte without its second byte.
bool WholeCharacters(const char* s, size_t n) {
    // Steps one character at a time and ends exactly on n only when the last lead byte has its
    // second byte; for n = 3 with a two-byte character at offset 2, i reaches 4 and the check
    // fails.
    size_t i = 0;
    while (i < n) i += static_cast<size_t>(SjisCharLength(static_cast<unsigned char>(s[i])));
    return i == n;
}

}  // namespace

// Exactly one of questions and refusal must be present. There may be no more questions than
// kBankRoom, and rows beyond the room are allowed only when the bank is full. At most
// kMaxBankProblemsListed problems plus one summary may be listed, with their lines in order. Each
// question and answer must have a valid length, and the questions must survive a round trip
// through storage.
std::string BankReader(const uint8_t* data, size_t size) {
    const BankReadResult r = ReadQuestionBank(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!r.refused.empty() && !r.questions.empty()) return "a refused bank with questions";
    if (r.refused.empty() && r.questions.empty()) return "no questions and no refusal";
    if (r.questions.size() > static_cast<size_t>(kBankRoom))
        return Fault("%ld questions", static_cast<long>(r.questions.size()));
    if (r.rowsBeyondRoom < 0 ||
        (r.rowsBeyondRoom > 0 && r.questions.size() != static_cast<size_t>(kBankRoom)))
        return Fault("%ld rows beyond the room", r.rowsBeyondRoom);
    if (r.problems.size() > static_cast<size_t>(kMaxBankProblemsListed) + 1)
        return Fault("%ld problems listed", static_cast<long>(r.problems.size()));
    int lastLine = 0;
    for (size_t i = 0; i < r.problems.size(); ++i) {
        const BankProblem& p = r.problems[i];
        // The entry at index kMaxBankProblemsListed is the summary: it needs a reason but is free
        // of the line checks.
        const bool summary = i == static_cast<size_t>(kMaxBankProblemsListed);
        if (p.reason.empty() || (!summary && (p.line < 1 || p.line < lastLine)))
            return Fault("problem %ld at line %ld out of order", static_cast<long>(i), p.line);
        lastLine = p.line;
    }
    for (size_t i = 0; i < r.questions.size(); ++i) {
        const QUIZ_ST& q = r.questions[i];
        // strnlen stops at the array size, so n equal to that size means the question has no NUL.
        const size_t n = strnlen(q.question, sizeof q.question);
        if (n == 0 || n == sizeof q.question || n > static_cast<size_t>(2 * kBankQuestionChars))
            return Fault("question %ld", static_cast<long>(i));
        // The battle draws the question two bytes at a time.
        for (size_t k = 0; k < n; k += 2)
            if (SjisCharLength(static_cast<unsigned char>(q.question[k])) != 2 || k + 1 >= n)
                return Fault("question %ld: a one-byte character at %ld", static_cast<long>(i),
                             static_cast<long>(k));
        // Each of the four answers must be non-empty, fit kBankAnswerBytes, hold only whole
        // characters and differ from every later answer.
        for (int a = 0; a < 4; ++a) {
            const size_t m = strnlen(q.answer[a], sizeof q.answer[a]);
            if (m == 0 || m > static_cast<size_t>(kBankAnswerBytes) || !WholeCharacters(q.answer[a], m))
                return Fault("answer %ld.%ld", static_cast<long>(i), a);
            for (int b = a + 1; b < 4; ++b)
                if (std::strcmp(q.answer[a], q.answer[b]) == 0)
                    return Fault("answers %ld.%ld alike", static_cast<long>(i), a);
        }
    }
    // Every question survives the bank's storage unchanged.
    if (!r.questions.empty()) {
        std::vector<uint8_t> file;
        std::string err;
        // The static buffer holds kQuizRecords records and is reused on each run; only the first
        // questions.size() records are compared.
        static std::vector<QUIZ_ST> back(kQuizRecords);
        if (!EncodeQuizBank(r.questions, &file, &err) || !DecodeQuizBank(file, back.data(), &err))
            return "the questions cannot be stored: " + err;
        // memcmp compares whole records byte for byte, including the bytes after each NUL.
        if (std::memcmp(back.data(), r.questions.data(), sizeof(QUIZ_ST) * r.questions.size()) != 0)
            return "a question changed in storage";
    }
    // An empty string means every promise held.
    return {};
}

}  // namespace zqfuzz
