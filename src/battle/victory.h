// A won battle: experience, level-ups and the dropped item.
#pragma once

#include <cstdint>

void SceneVictory();
int32_t ApplyLevelUps();

// The up to three report lines of a victory (Shift-JIS; empty when not shown).
struct VictoryLines {
    char exp[96];
    char level[96];
    char item[96];
};
// Adds the experience (with the easy-mode fifth), applies the level-ups and
// stores the dropped item, filling the lines that report them.
void GrantVictoryRewards(VictoryLines* lines);
