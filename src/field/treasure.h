// Opening a treasure chest.
#pragma once

void SceneTreasure();
