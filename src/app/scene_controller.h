// The scene state machine: the one way to switch scenes and the per-tick
// dispatch in its fixed order.
#pragma once

#include <cstdint>

void ChangeScene(int32_t newScene, int32_t ret);
// Runs the handler of the current scene, testing the scenes in the order
// 5, 0, 1, 2, 3, 6, 7, 8, 9, 10, 11 and reading `scene` afresh before each
// test, so a switch to a scene tested later runs it in the same tick.
void DispatchScene();
// Replaces the handler of one scene (for tests); returns the previous one.
void (*OverrideSceneHandler(int32_t scene, void (*handler)()))();
