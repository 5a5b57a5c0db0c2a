/*
 * Plays sound effects and music from files in the SE folder under appDir. G.sePlaying and
 * G.musicPlaying record whether each player is running, and every call returns at once when
 * soundOff is set. A new effect or track starts only while its flag is clear, so the current one
 * must be stopped first; KeepMusicLooping restarts music that has reached its end.
 */
#include "present/sound.h"

#include <string>

#include "app/game_state.h"
#include "platform/form.h"

namespace {

std::string SoundPath(const char* file) { return std::string(G.appDir) + "SE/" + file; }

const char* EffectFile(int32_t n) {
    static const char* const kFiles[] = {"dead.wav",    "attack01.wav", "attack02.wav", "care.wav",
                                         "encount.wav", "ok.wav",       "ng.wav",       "tokugi.wav"};
    // Effects are numbered from 1, so n = 3 gives care.wav; any other number yields null and
    // nothing plays.
    return (n >= 1 && n <= 8) ? kFiles[n - 1] : nullptr;
}

const char* MusicFile(int32_t kind) {
    switch (kind) {
        case 1: {
            // Map 0 and map 1 have their own tracks; every other map gets field2.mp3.
            const char* file = G.mapNo == 0 ? "field1.mp3" : G.mapNo == 1 ? "dungeon1.mp3" : "field2.mp3";
            // The last cave has its own music on whatever map it lies.
            if (G.zoneNo == 10) file = "dungeon2.mp3";
            return file;
        }
        case 3:
            if (G.scriptedBattle == 97 || G.scriptedBattle == 98) return "boss1.mp3";
            if (G.scriptedBattle == 99) return "boss2.mp3";
            return "battle.mp3";
        case 10:
            return "title.mp3";
        case 11:
            return "ending.mp3";
        default:
            return nullptr;
    }
}

}  // namespace

void PlaySe(int32_t n) {
    if (G.setting.soundOff != 0 || G.sePlaying == 1) return;
    const char* file = EffectFile(n);
    if (!file) return;
    TMediaPlayer& player = Form1->MPlay1;
    player.FileName = SoundPath(file);
    // The flag becomes 1 only if both Open and Play succeed, so a failed start does not block the
    // next effect.
    G.sePlaying = (player.Open() && player.Play()) ? 1 : 0;
}

void StopSe() {
    if (G.setting.soundOff != 0) return;
    if (G.sePlaying == 1) {
        TMediaPlayer& player = Form1->MPlay1;
        bool stopped = player.Stop();
        bool closed = player.Close();
        // If either call fails the flag stays 1, and PlaySe stays blocked until a later StopSe
        // succeeds.
        if (stopped && closed) G.sePlaying = 0;
    }
}

void PlayMusic(int32_t kind) {
    if (G.setting.soundOff != 0 || G.musicPlaying == 1) return;
    const char* file = MusicFile(kind);
    if (!file) return;
    TMediaPlayer& player = Form1->MPlay2;
    player.FileName = SoundPath(file);
    G.musicPlaying = (player.Open() && player.Play()) ? 1 : 0;
}

void StopMusic() {
    if (G.setting.soundOff != 0) return;
    if (G.musicPlaying == 1) {
        Form1->MPlay2.Stop();
        Form1->MPlay2.Close();
    }
    // Unlike StopSe, the flag is cleared even when nothing was playing or the player calls failed.
    G.musicPlaying = 0;
}

void KeepMusicLooping() {
    if (G.setting.soundOff != 0 || G.musicPlaying == 0) return;
    // Only a player that has reached Stopped is restarted, so this must be polled repeatedly.
    if (Form1->MPlay2.Mode() != TMPMode::Stopped) return;
    // The ending's music plays once: the ending waits for it to stop.
    if (G.eventNo == 99) return;
    Form1->MPlay2.Play();
}
