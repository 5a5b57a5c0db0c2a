// Sound effects on MPlay1 and music on MPlay2.
#pragma once

#include <cstdint>

void PlaySe(int32_t n);
void StopSe();
void PlayMusic(int32_t kind);
void StopMusic();
void KeepMusicLooping();
