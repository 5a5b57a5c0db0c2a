#include "data/player_bank.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "app/game_state.h"

namespace {
PlayerBank g_bank;
bool g_inUse = false;
}  // namespace

void UsePlayerBank(PlayerBank bank) {
    g_inUse = !bank.questions.empty();
    g_bank = g_inUse ? std::move(bank) : PlayerBank{};
    // The marks of questions already asked belong to the pool being replaced.
    std::memset(G.questionUsed, 0, sizeof G.questionUsed);
}

void UseStandardQuestions() { UsePlayerBank(PlayerBank{}); }

const PlayerBank* PlayerBankInUse() { return g_inUse ? &g_bank : nullptr; }

void ApplyPlayerBank() {
    if (!g_inUse) return;
    // The world's fan questions keep their places; the bank fills what is
    // left behind them, and a bank larger than that plays its first rows.
    const int fan = std::clamp<int>(G.gameData.fanQuestionCount, 0, kQuestionCount);
    const int room = kQuestionCount - fan;
    const int n = std::min<int>(room, static_cast<int>(g_bank.questions.size()));
    std::memcpy(&G.quizBank[fan], g_bank.questions.data(), sizeof(QUIZ_ST) * static_cast<size_t>(n));
    std::memset(&G.quizBank[fan + n], 0, sizeof(QUIZ_ST) * static_cast<size_t>(room - n));
    G.gameData.generalQuestionCount = n;
}
