#include "field/event_script.h"

void SceneScript() {}
void SelectPage() {}
int32_t RunScriptTick() { return 1; }
