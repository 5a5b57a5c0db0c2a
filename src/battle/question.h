// Drawing the next question from the bank and shuffling its answers.
#pragma once

#include <cstdint>

int32_t PickQuestion();
void LoadQuestion(int32_t q);
