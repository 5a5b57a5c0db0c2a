// The question bank: builds QZ.DAT from readable TSV files and checks every
// rule a question must follow, each failure with its file and line.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "content/source_text.h"
#include "data/records.h"

struct Bank {
    std::vector<QUIZ_ST> records;  // fan questions first, then the general ones
    int fanCount = 0;
    int generalCount = 0;
};

// Spread of the general questions over categories, so the normal mode does
// not feel like one subject.
constexpr int kMinGeneralCategories = 12;
constexpr int kMaxPerCategory = 120;
constexpr int kMaxArithmetic = 40;

class BankBuilder {
 public:
    // A sample bank (the tiny example world's) skips the category spread.
    BankBuilder(ErrorList* errors, bool sample) : errors_(errors), sample_(sample) {}
    // Rows of one bank file (what the game's bank reader reads: TSV or CSV,
    // UTF-8, UTF-16 or Shift-JIS); fan rows always go before the general ones.
    void AddText(const std::string& file, std::string_view bytes, bool fan);
    void AddLines(const std::string& file, const std::vector<std::string>& lines, bool fan);
    bool AddFile(const std::string& path);  // fan when the file is named fan.tsv
    // Checks what needs all rows (count, categories) and fills *out.
    bool Finish(Bank* out);

 private:
    struct Row {
        QUIZ_ST plain;
        std::string category;
    };

    ErrorList* errors_;
    bool sample_;
    std::vector<Row> fan_, general_;
    std::map<std::string, std::string> seen_;  // question bytes -> "file:line"
    std::map<std::string, int> categories_;    // general questions per category
    std::string lastFile_;
    int lastLine_ = 0;
};

bool IsFanFile(const std::string& path);
std::string CountsText(int fanCount, int generalCount);
bool ReadCounts(const std::string& path, int* fanCount, int* generalCount, std::string* err);
// The bank back as TSV (UTF-8): question and the four answers, right one
// first, one row per stored question.
std::string ListBank(const QUIZ_ST* records, int count);

// A bank of the questions in a missed.tsv. Each line's question is looked up
// by its exact text in `used`, the bank the game was played with, and the
// whole record is taken from there: the right answer and the three wrong
// ones the list does not hold. Every question becomes a general one, so both
// quiz modes ask all of them. A question missed twice is kept once; damaged
// lines and questions the bank does not hold are skipped, each named in
// *notes. False with *err when the file cannot be read or no question is
// left.
bool BankFromMissed(const std::vector<QUIZ_ST>& used, const std::string& missedPath, Bank* out,
                    std::vector<std::string>* notes, std::string* err);
