#include "battle/quiz.h"

void SceneQuiz() {}
bool QuestionIntro() { return true; }
bool QuestionTurn() { return true; }
