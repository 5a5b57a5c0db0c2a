// The music renderer: a score of voices and MML tracks (the format is in
// content/audio/README.md) becomes interleaved stereo samples at kRate.
#pragma once

#include <string>
#include <vector>

namespace zqa {

struct MusicStats {
    double seconds = 0;
    double rmsDb = 0;
    double peakDb = 0;
    double limitedPercent = 0;  // samples the soft limiter had to bend
};

// Parses and renders a score; false with *error (naming the line or track)
// when the score is malformed.
bool RenderMusic(const std::string& text, std::vector<float>* stereo, MusicStats* stats, std::string* error);

// One line a note: track, voice, start and length in quarter notes, MIDI
// pitch (or the drum letter). For checking a score's harmony by eye or script.
bool ListNotes(const std::string& text, std::string* out, std::string* error);

}  // namespace zqa
