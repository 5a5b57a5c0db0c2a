#include "present/sound.h"

void PlaySe(int32_t) {}
void StopSe() {}
void PlayMusic(int32_t) {}
void StopMusic() {}
void KeepMusicLooping() {}
