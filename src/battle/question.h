// Drawing the next question from the bank and shuffling its answers.
#pragma once

#include <cstdint>

int32_t PickQuestion();
void LoadQuestion(int32_t q);

// The pool the current quiz mode draws from: its size and the bank index of
// its first entry, both kept inside the bank.
struct QuestionPool {
    int32_t base;
    int32_t size;
};
QuestionPool CurrentQuestionPool();

// Copies a bank answer (up to 40 bytes, NUL-terminated or not) into a
// 32-byte answer slot. A longer answer is cut after the last whole Shift-JIS
// character that fits in 31 bytes.
void CopyAnswer(char (&slot)[32], const char (&answer)[40]);

// Sets the answer slots in bank order and shuffles them; rightAnswer tells
// where the bank's first (right) answer went. Draws 64 random numbers.
void ShuffleAnswers(const char (&answers)[4][40]);
