// The quiz battle: headings, skills, the question turn and its outcome.
#pragma once

void SceneQuiz();
bool QuestionIntro();
bool QuestionTurn();
