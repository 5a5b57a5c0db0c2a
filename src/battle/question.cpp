#include "battle/question.h"

int32_t PickQuestion() { return 0; }
void LoadQuestion(int32_t) {}
