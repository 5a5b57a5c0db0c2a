// The enemy's blow, the screen shake, defeat and revival.
#pragma once

void SceneEnemyTurn();
