// Built-in map events: the lake, the locked door and the passage events.
#pragma once

void SceneEvent();
