#include "battle/question.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "app/game_state.h"
#include "data/files/sjis.h"
#include "data/random.h"
#include "platform/form.h"
#include "present/screen.h"

namespace {

// Where the question text starts on the screen.
constexpr int32_t kTextLeft = 12;
constexpr int32_t kTextTop = 300;

}  // namespace

QuestionPool CurrentQuestionPool() {
    // The loader only accepts counts that fit the bank; clamping here keeps
    // the used-flags and the bank index inside their arrays all the same.
    const int64_t fan = G.gameData.fanQuestionCount;
    const int64_t general = G.gameData.generalQuestionCount;
    int64_t base = 0;
    int64_t size = fan + general;
    if (G.myStatus.quizMode != 0) {
        base = std::clamp<int64_t>(fan, 0, kQuestionCount);
        size = general;
    }
    size = std::clamp<int64_t>(size, 0, kQuestionCount - base);
    return {static_cast<int32_t>(base), static_cast<int32_t>(size)};
}

int32_t PickQuestion() {
    SeedRandomFromClock();
    const QuestionPool pool = CurrentQuestionPool();
    const int32_t n = pool.size;
    // An empty pool has nothing to draw; waiting for a free entry would hang.
    if (n <= 0) return 0;
    uint8_t* used = G.questionUsed;
    const int32_t usedCount =
        static_cast<int32_t>(std::count_if(used, used + n, [](uint8_t f) { return f != 0; }));
    // The last tenth is never waited for, so the pool does not shrink to a
    // handful of questions the player can predict.
    if (usedCount >= n - n / 10) std::fill(used, used + n, uint8_t{0});
    int32_t p;
    do {
        p = Rand() % n;
    } while (used[p] != 0);
    used[p] = 1;
    return pool.base + p;
}

void CopyAnswer(char (&slot)[32], const char (&answer)[40]) {
    const size_t length = strnlen(answer, sizeof answer);
    size_t kept = 0;
    while (kept < length) {
        const size_t step = static_cast<size_t>(SjisCharLength(static_cast<unsigned char>(answer[kept])));
        // Stop before a character that would not fit whole, and before a lead
        // byte whose second byte is missing.
        if (kept + step > sizeof slot - 1 || kept + step > length) break;
        kept += step;
    }
    std::memset(slot, 0, sizeof slot);
    std::memcpy(slot, answer, kept);
}

void ShuffleAnswers(const char (&answers)[4][40]) {
    for (int i = 0; i < 4; ++i) CopyAnswer(G.answerText[i], answers[i]);
    int marks[4] = {1, 0, 0, 0};
    for (int i = 0; i < 64; ++i) {
        const int r = Rand() % 3;
        std::swap(marks[r], marks[r + 1]);
        std::swap(G.answerText[r], G.answerText[r + 1]);
    }
    G.rightAnswer = static_cast<int32_t>(std::find(marks, marks + 4, 1) - marks);
}

void LoadQuestion(int32_t q) {
    if (q < 0 || q >= kQuestionCount) q = 0;
    const QUIZ_ST& quiz = G.quizBank[q];
    G.questionNo = q;
    G.textX = kTextLeft;
    G.textY = kTextTop;
    // The zeros behind the text end the crawl, which reads two bytes at a time.
    std::memset(G.questionText, 0, sizeof G.questionText);
    std::memcpy(G.questionText, quiz.question, strnlen(quiz.question, sizeof quiz.question));
    ShuffleAnswers(quiz.answer);
    G.questionsThisBattle += 1;

    TCanvas& canvas = Form1->Image4.Canvas;
    canvas.SetFont(Form1->Label2);
    canvas.fontColor = clWhite;
    canvas.brushColor = clBlack;
    ClearMessageArea();
}
