#include "field/map_event.h"

void SceneEvent() {}
