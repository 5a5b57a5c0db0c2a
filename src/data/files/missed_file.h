// missed.tsv: the questions a player answered wrong or let time run out on,
// one line each, appended beside the save file. UTF-8, tab-separated, with
// the question bank's own column names where they overlap (問題, 正解, and
// the question before its right answer as in a bank file).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "data/records.h"

struct MissedQuestion {
    std::string date;         // "YYYY-MM-DD HH:MM:SS", local time
    std::string mode;         // kMissedModeFan or kMissedModeNormal
    std::string question;     // as the bank holds it
    std::string rightAnswer;  // the bank's right answer
    std::string given;        // the answer chosen, or kMissedTimeOut
};

inline constexpr const char* kMissedModeFan = "ファン";
inline constexpr const char* kMissedModeNormal = "ノーマル";
inline constexpr const char* kMissedTimeOut = "時間切れ";

// The first line of a new file, ending in '\n'.
std::string MissedHeader();
// One line ending in '\n'; tabs and line breaks inside a field become blanks
// so that a strange text can never split or shift the columns.
std::string FormatMissedLine(const MissedQuestion& q);
// False for the header, a blank line, or a damaged line (too few columns, an
// empty question); a line that was cut short by a full disk is one of those.
bool ParseMissedLine(std::string line, MissedQuestion* out);

// Reads a missed.tsv line by line, never holding more than one line: each
// question line goes to `each` with its line number, a damaged one with
// nullptr (the header and blank lines are passed over). A line longer than
// any the game writes counts as damaged and is not kept. False with *err when
// the file cannot be opened or read.
bool ReadMissedFile(const std::string& path,
                    const std::function<void(long line, const MissedQuestion* q)>& each, std::string* err);

// What a missed list holds that cannot be played again: a damaged line, or a
// question (UTF-8) the bank it is looked up in does not have.
struct MissedSkip {
    long line = 0;
    bool damaged = false;
    std::string question;
};

// The questions of a missed list, each found by its exact text in `used` (the
// questions the game was played with) and taken whole from there, with the
// right and wrong answers the list does not hold. A question missed twice
// comes once, in the order first missed. False with *err when the file cannot
// be read; an empty *out when none of it was found.
bool QuestionsFromMissed(const std::vector<QUIZ_ST>& used, const std::string& path, std::vector<QUIZ_ST>* out,
                         std::vector<MissedSkip>* skipped, std::string* err);
