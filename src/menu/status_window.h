// The screen frame, the hero's status and the item panel.
#pragma once

void DrawStatusWindow();
