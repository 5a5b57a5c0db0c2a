// A player's question bank read from what a spreadsheet or an editor saves.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "data/records.h"

constexpr size_t kMaxBankFileBytes = 4 * 1024 * 1024;  // larger files are refused at once
constexpr int kBankRoom = 850;                         // general places beside the world's fan questions

struct BankProblem {
    int line = 0;        // 1-based line of the file (0: the whole file)
    std::string reason;  // Japanese, UTF-8, for the player, e.g. 答え「…」が 2 文字長すぎます
};

struct BankReadResult {
    std::vector<QUIZ_ST>
        questions;  // plain (not shifted) Shift-JIS records, right answer first; at most kBankRoom
    std::vector<BankProblem> problems;  // every row left out, in file order
    int rowsBeyondRoom = 0;             // good rows after the first kBankRoom, not played
    std::string refused;   // non-empty (Japanese, UTF-8): the whole file refused (over 4 MB, binary, no good
                           // row); questions then empty
    std::string encoding;  // "UTF-8", "UTF-8 (BOM)", "UTF-16LE", "UTF-16BE", "Shift-JIS"
};

// Reads a whole file's bytes. Never throws, never crashes on any input.
BankReadResult ReadQuestionBank(std::string_view bytes);
// One line per problem, "N 行目：reason", the form the game shows and prints.
std::string BankProblemLine(const BankProblem& p);

// The steps ReadQuestionBank is made of, for zq-bank, which builds the
// world's own bank from the same rows with checks of its own on top.

// Limits a question has to fit the battle window: the question is drawn as
// full-width characters, 33 to a line on two lines; an answer slot is 28
// bytes wide (14 full-width characters) beside its number.
constexpr int kBankQuestionChars = 66;
constexpr int kBankAnswerBytes = 28;
// At most this many problems are listed; one more line then says how many
// were left out of the list (a broken file of four megabytes could otherwise
// make a list longer than anyone reads).
constexpr int kMaxBankProblemsListed = 1000;

// Column numbers of a row, whatever order the file gives them in.
enum BankColumn {
    kColQuestion,
    kColAnswer,
    kColWrong1,
    kColWrong2,
    kColWrong3,
    kColCategory,
    kColNote,
    kBankColumns
};

struct BankRow {
    int line = 0;                     // the line the row starts on
    int columns = 0;                  // how many fields the file's row has
    std::string field[kBankColumns];  // UTF-8 as read, "" when the row lacks the column
    bool present[kBankColumns] = {};  // whether the row has the column at all
};

struct BankRows {
    std::vector<BankRow> rows;  // every row that is not blank, a comment or the header
    std::string refused;        // the whole file refused (too big, not text)
    std::string encoding;       // as in BankReadResult
    bool header = false;        // whether a header row named the columns
};

// Decodes the bytes, finds the delimiter and the header and splits the rows.
BankRows ReadBankRows(std::string_view bytes);
// Checks one row and makes its record (plain Shift-JIS, right answer first).
// False with one reason per problem, in Japanese, when the row cannot play.
bool MakeBankQuestion(const BankRow& row, QUIZ_ST* out, std::vector<std::string>* reasons);
// The Japanese name of a column, as a header row writes it (問題, 正解, 誤答1, ...).
const char* BankColumnName(int column);
