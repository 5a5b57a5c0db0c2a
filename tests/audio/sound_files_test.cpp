// The sound files the game names: built into SE/, readable by the mixer the
// game plays them with, of the right length and at sane levels.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

const std::string kSeDir = std::string(ZQ_BIN_DIR) + "/SE/";

// -1 dBFS of a 16-bit sample: no effect or piece may reach it, or a player
// converting it would clip.
const double kCeilingDb = -1.0;

struct Wav {
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::vector<int16_t> samples;
};

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// Walks the RIFF chunks; every length is checked against the file before use.
bool ReadWav(const std::string& path, Wav* out, std::string* why) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        *why = "missing";
        return false;
    }
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
        *why = "not a RIFF/WAVE file";
        return false;
    }
    bool haveFmt = false, haveData = false;
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string id(b.begin() + at, b.begin() + at + 4);
        const uint32_t len = Le32(b, at + 4);
        if (len > b.size() - at - 8) {
            *why = "chunk " + id + " runs past the end";
            return false;
        }
        if (id == "fmt " && len >= 16) {
            out->format = Le16(b, at + 8);
            out->channels = Le16(b, at + 10);
            out->rate = static_cast<int>(Le32(b, at + 12));
            out->bits = Le16(b, at + 22);
            haveFmt = true;
        } else if (id == "data") {
            for (size_t i = 0; i + 1 < len; i += 2)
                out->samples.push_back(static_cast<int16_t>(Le16(b, at + 8 + i)));
            haveData = true;
        }
        at += 8 + len + (len & 1);
    }
    if (!haveFmt || !haveData) {
        *why = "no fmt or data chunk";
        return false;
    }
    return true;
}

double Db(double linear) { return 20.0 * std::log10(std::max(linear, 1e-12)); }

// One SDL audio device on the dummy driver for the whole suite, opened the
// way the game opens it.
class SoundFiles : public ::testing::Test {
 protected:
    static void SetUpTestSuite() {
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
        Mix_Init(MIX_INIT_MP3);
        int freq = 0, channels = 0;
        Uint16 format = 0;
        if (Mix_QuerySpec(&freq, &format, &channels) == 0) {
            opened_ = Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
        }
        ready_ = opened_ || Mix_QuerySpec(&freq, &format, &channels) != 0;
    }
    static void TearDownTestSuite() {
        if (opened_) Mix_CloseAudio();
        opened_ = ready_ = false;
    }
    static bool ready_, opened_;
};
bool SoundFiles::ready_ = false;
bool SoundFiles::opened_ = false;

const char* const kEffects[] = {"dead", "attack01", "attack02", "care", "encount", "ok", "ng", "tokugi"};

TEST_F(SoundFiles, EffectsAreShortCleanMonoWaves) {
    for (const char* name : kEffects) {
        SCOPED_TRACE(name);
        const std::string path = kSeDir + name + ".wav";
        Wav w;
        std::string why;
        ASSERT_TRUE(ReadWav(path, &w, &why)) << path << ": " << why;
        EXPECT_EQ(w.format, 1);  // PCM
        EXPECT_EQ(w.channels, 1);
        EXPECT_EQ(w.rate, 44100);
        EXPECT_EQ(w.bits, 16);
        const double seconds = static_cast<double>(w.samples.size()) / 44100.0;
        EXPECT_GT(seconds, 0.1);
        EXPECT_LT(seconds, 1.5);
        int peak = 0;
        for (int16_t s : w.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_LT(Db(peak / 32768.0), kCeilingDb);
        EXPECT_GT(Db(peak / 32768.0), -12.0) << "too quiet to be heard over the music";
        // An effect that starts or stops on a non-zero sample clicks.
        ASSERT_FALSE(w.samples.empty());
        EXPECT_LT(std::abs(w.samples.front()), 64);
        EXPECT_LT(std::abs(w.samples.back()), 64);

        if (ready_) {
            Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
            EXPECT_NE(chunk, nullptr) << Mix_GetError();
            if (chunk) Mix_FreeChunk(chunk);
        }
    }
}

struct Piece {
    const char* name;
    double minSeconds, maxSeconds;
};

// The ending is heard once and must outlast the 121.5 s the ending takes to
// spell THE END; the others loop.
const Piece kPieces[] = {{"field1", 60, 120},   {"dungeon1", 60, 120}, {"field2", 60, 120},
                         {"dungeon2", 60, 120}, {"battle", 60, 120},   {"boss1", 60, 120},
                         {"boss2", 60, 120},    {"title", 60, 120},    {"ending", 128, 135}};

TEST_F(SoundFiles, MusicDecodesWithTheRightLength) {
    if (!ready_) GTEST_SKIP() << "no audio device: " << SDL_GetError();
    for (const Piece& p : kPieces) {
        SCOPED_TRACE(p.name);
        const std::string path = kSeDir + p.name + ".mp3";
        Mix_Music* music = Mix_LoadMUS(path.c_str());
        ASSERT_NE(music, nullptr) << path << ": " << Mix_GetError();
        EXPECT_EQ(Mix_GetMusicType(music), MUS_MP3);
        const double seconds = Mix_MusicDuration(music);
        EXPECT_GE(seconds, p.minSeconds);
        EXPECT_LE(seconds, p.maxSeconds);
        Mix_FreeMusic(music);
    }
}

// Peak and RMS of a file as sox measures them; false when sox is missing or
// cannot read the file.
bool SoxLevels(const std::string& path, double* peakDb, double* rmsDb) {
    const std::string cmd = "sox \"" + path + "\" -n stats 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return false;
    bool havePeak = false, haveRms = false;
    char line[256];
    while (std::fgets(line, sizeof line, p)) {
        havePeak |= std::sscanf(line, "Pk lev dB %lf", peakDb) == 1;
        haveRms |= std::sscanf(line, "RMS lev dB %lf", rmsDb) == 1;
    }
    const int status = pclose(p);
    return status == 0 && havePeak && haveRms;
}

TEST_F(SoundFiles, MusicStaysUnderTheCeilingAtOneLoudness) {
    if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed";
    std::map<std::string, double> rms;
    for (const Piece& p : kPieces) {
        SCOPED_TRACE(p.name);
        double peakDb = 0, rmsDb = 0;
        if (!SoxLevels(kSeDir + p.name + ".mp3", &peakDb, &rmsDb)) {
            GTEST_SKIP() << "sox cannot read MP3 here (libsox-fmt-mp3 missing?)";
        }
        EXPECT_LT(peakDb, kCeilingDb);
        rms[p.name] = rmsDb;
    }
    const auto [lo, hi] = std::minmax_element(
        rms.begin(), rms.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_LE(hi->second - lo->second, 3.0)
        << hi->first << " at " << hi->second << " dB against " << lo->first << " at " << lo->second << " dB";
}

}  // namespace
