// The questions a player missed, appended to missed.tsv beside the save file
// so that they can be read again (zentoquest --missed) or played again as a
// bank of their own (zq-bank --from-missed). Nothing the game shows or keeps
// depends on it.
#pragma once

#include <string>

// Where missed questions go; empty (the default) keeps no list, as in tests
// that play single scenes without a save folder of their own.
void SetMissedQuestionsFile(const std::string& path);
const std::string& MissedQuestionsFile();

// Appends the question on screen (questionNo) with the answer chosen
// (chosenAnswer; 99 after a time-out). Never stops the game: a file that
// cannot be written is named once on stderr and the game plays on.
void RecordMissedQuestion();
