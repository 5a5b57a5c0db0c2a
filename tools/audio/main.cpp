// zq_audio: builds the game's sounds from their text sources.
//   zq_audio sfx   PARAMS.txt OUT.wav    an effect, 16-bit mono
//   zq_audio music SCORE.mml  OUT.wav    a piece, 16-bit stereo (lame makes the MP3)
//   zq_audio notes SCORE.mml  OUT.txt    the notes of a score, one a line
#include <cstdio>
#include <string>
#include <vector>

#include "dsp.h"
#include "music.h"
#include "sfx.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: zq_audio sfx|music SOURCE OUT.wav\n");
        return 2;
    }
    const std::string mode = argv[1], src = argv[2], out = argv[3];
    std::string text, error;
    if (!zqa::ReadText(src, &text)) {
        std::fprintf(stderr, "%s: cannot read\n", src.c_str());
        return 1;
    }
    std::vector<float> samples;
    int channels = 1;
    if (mode == "sfx") {
        if (!zqa::RenderEffect(text, &samples, &error)) {
            std::fprintf(stderr, "%s: %s\n", src.c_str(), error.c_str());
            return 1;
        }
    } else if (mode == "music") {
        zqa::MusicStats st;
        if (!zqa::RenderMusic(text, &samples, &st, &error)) {
            std::fprintf(stderr, "%s: %s\n", src.c_str(), error.c_str());
            return 1;
        }
        channels = 2;
        std::printf("%s: %.2f s, rms %.1f dBFS, peak %.1f dBFS, %.3f%% limited\n", src.c_str(), st.seconds,
                    st.rmsDb, st.peakDb, st.limitedPercent);
    } else if (mode == "notes") {
        std::string list;
        if (!zqa::ListNotes(text, &list, &error)) {
            std::fprintf(stderr, "%s: %s\n", src.c_str(), error.c_str());
            return 1;
        }
        std::FILE* f = std::fopen(out.c_str(), "w");
        if (!f || std::fwrite(list.data(), 1, list.size(), f) != list.size()) {
            std::fprintf(stderr, "cannot write %s\n", out.c_str());
            if (f) std::fclose(f);
            return 1;
        }
        std::fclose(f);
        return 0;
    } else {
        std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
        return 2;
    }
    if (!zqa::WriteWav(out, samples, channels, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
