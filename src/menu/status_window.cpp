#include "menu/status_window.h"

void DrawStatusWindow() {}
