// Standing and walking on the field, the examine key and random encounters.
#pragma once

#include <cstdint>

void SceneField();
void SceneWalk();
int32_t AfterStep();
void PickEnemy(int32_t scripted);
