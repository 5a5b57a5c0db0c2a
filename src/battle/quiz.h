// The quiz battle: headings, skills, the question turn and its outcome.
#pragma once

#include <cstdint>

void SceneQuiz();
bool QuestionIntro();
bool QuestionTurn();

// The skill that fired at a question heading.
enum HeadingSkill : int32_t {
    HEADING_NONE = 0,
    HEADING_ENEMY_HEAL,
    HEADING_ENEMY_HASTE,
    HEADING_ENEMY_CANCEL,
    HEADING_PONDER,
    HEADING_CHATTER,
    HEADING_RECKLESS,
    HEADING_INSIGHT,
    HEADING_COMPASS,
};

// Tries the heading skills in their fixed order and applies the first that
// fires (its effect and its cost); returns which one, or HEADING_NONE.
HeadingSkill TryHeadingSkills();
// Where the answer clock starts, in quarter seconds, for the skill in force.
int32_t AnswerClockStart();
// The hero's blow after a right answer: sets `damage` with the reckless and
// shout multipliers; true when the shout fired (its cost is paid).
bool HeroBlow();
// The enemy's blow after a wrong answer or a time-out: sets `damage` and
// `enemySkill`; true when the drunken fist dodges it (nothing else is set).
bool EnemyBlow();
// The item the fallen enemy leaves: its drop item one time in `dropDivisor`,
// else 0. Takes one draw.
int32_t RollDrop();
// The answer key a click at (x, y) stands for while the question waits for
// its answer: inside a choice's text, that choice's number key; else 0.
int QuizKeyAt(int x, int y);
