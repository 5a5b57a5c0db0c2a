/*
 * Appends one line per missed question to the file named by SetMissedQuestionsFile. Each line
 * holds the local date, the quiz mode, the question, the bank's first answer and the answer given
 * or a time-out marker, all converted from Shift JIS to UTF-8. A failed append is reported on
 * stderr at most once until the file is set again.
 */
#include "battle/missed_questions.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "app/game_state.h"
#include "battle/question.h"
#include "data/files/file_io.h"
#include "data/files/missed_file.h"
#include "data/files/sjis.h"
#include "platform/form.h"

namespace {

std::string missedFile;
bool failureLogged = false;

// Stops at the first NUL or after N bytes, since a field may fill its whole array.
template <size_t N>
std::string Text(const char (&field)[N]) {
    return SjisToUtf8(std::string(field, strnlen(field, N)));
}

std::string LocalDate(int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    char out[32] = "";
    // If the time cannot be converted, the date stays empty.
    if (localtime_r(&t, &tm)) std::strftime(out, sizeof out, "%Y-%m-%d %H:%M:%S", &tm);
    return out;
}

// The answer slots hold at most 31 bytes of a bank answer; the list names the
// whole answer, found again among the question's four in the bank.
std::string FullAnswer(const QUIZ_ST& q, int32_t chosen) {
    const char* shown = G.answerText[chosen];
    for (const auto& answer : q.answer) {
        char slot[32];
        CopyAnswer(slot, answer);
        // The truncated text shown on screen is matched against each bank answer cut the same way
        // by CopyAnswer; with no match, the shown text itself is recorded.
        if (std::strcmp(slot, shown) == 0) return Text(answer);
    }
    return Text(G.answerText[chosen]);
}

}  // namespace

void SetMissedQuestionsFile(const std::string& path) {
    missedFile = path;
    failureLogged = false;
}

const std::string& MissedQuestionsFile() { return missedFile; }

void RecordMissedQuestion() {
    // Nothing is written when no file is set or the question number is outside the bank.
    if (missedFile.empty() || G.questionNo < 0 || G.questionNo >= kQuestionCount) return;
    const QUIZ_ST& q = G.quizBank[G.questionNo];
    MissedQuestion line;
    line.date = LocalDate(NowSeconds());
    line.mode = G.myStatus.quizMode == 0 ? kMissedModeFan : kMissedModeNormal;
    line.question = Text(q.question);
    line.rightAnswer = Text(q.answer[0]);
    // A chosenAnswer outside 0..3 is recorded as a time-out.
    line.given = G.chosenAnswer >= 0 && G.chosenAnswer < 4 ? FullAnswer(q, G.chosenAnswer) : kMissedTimeOut;
    std::string why;
    if (!AppendText(missedFile, MissedHeader(), FormatMissedLine(line), &why) && !failureLogged) {
        failureLogged = true;
        std::fprintf(stderr, "zentoquest: the missed questions are not kept: %s\n", why.c_str());
    }
}
