// A won battle: experience, level-ups and the dropped item.
#pragma once

#include <cstdint>

void SceneVictory();
int32_t ApplyLevelUps();
