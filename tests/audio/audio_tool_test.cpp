// zq_audio, run as the build runs it: scores and effect parameters in,
// WAV files or note lists out, and clear errors for bad sources.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The tool's expected place is beside ZQ_BIN_DIR, under tools/audio; when it is absent, every test
// of the fixture is skipped.
const fs::path kTool = fs::path(ZQ_BIN_DIR) / ".." / "tools" / "audio" / "zq_audio";

class AudioTool : public ::testing::Test {
 protected:
    void SetUp() override {
        if (!fs::exists(kTool)) GTEST_SKIP() << "zq_audio is not built (" << kTool << ")";
        // The folder name joins the process id and the test's name, so concurrent runs and the
        // separate tests never share source or output files.
        dir_ = fs::temp_directory_path() / ("zq_audio_test_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    // Runs zq_audio MODE on `source`; returns its exit status and fills
    // *messages with what it printed.
    int Run(const std::string& mode, const std::string& source, const fs::path& out, std::string* messages) {
        const fs::path in = dir_ / "source.txt";
        std::ofstream(in) << source;
        const std::string cmd =
            "\"" + kTool.string() + "\" " + mode + " \"" + in.string() + "\" \"" + out.string() + "\" 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return -1;
        char buf[512];
        messages->clear();
        while (std::fgets(buf, sizeof buf, p)) *messages += buf;
        const int status = pclose(p);
        // A tool killed by a signal, or a popen that failed, gives -1, so it never looks like exit
        // code 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The notes of a score as "voice start length pitch" lines.
    std::vector<std::string> Notes(const std::string& score) {
        std::string messages;
        const fs::path out = dir_ / "notes.txt";
        EXPECT_EQ(Run("notes", score, out, &messages), 0) << messages;
        std::vector<std::string> lines;
        std::ifstream f(out);
        for (std::string line; std::getline(f, line);) {
            // Drop the track number: the cases compare voice, times, pitch.
            lines.push_back(line.substr(line.find(' ') + 1));
        }
        return lines;
    }

    // The 16-bit samples of a WAV the tool wrote (header fixed at 44 bytes).
    std::vector<int16_t> Samples(const fs::path& wav, int* channels) {
        std::ifstream f(wav, std::ios::binary);
        std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        std::vector<int16_t> s;
        if (b.size() < 44) return s;
        *channels = b[22];
        for (size_t i = 44; i + 1 < b.size(); i += 2)
            s.push_back(static_cast<int16_t>(b[i] | (b[i + 1] << 8)));
        return s;
    }

    fs::path dir_;
};

const char* const kHeader =
    "tempo 120\n"
    "voice v wave=pulse a=0.005 d=0.1 s=0.8 r=0.2 vol=0.5\n";

// Each case's expected lines are the exact notes the tool must print for that score. For example,
// in "c. >c+ <<b-" under l8, the dotted eighth lasts 0.75, c+ one octave up is 73, and b- two
// octaves down is 58. In the last case, r4 ends at beat 3, where c12 lasts 4 / 12 ≈ 0.333333.
TEST_F(AudioTool, ScoreCommandsBecomeTheRightNotes) {
    // Start and length are in quarter notes; o4 c is MIDI 60.
    const struct {
        const char* mml;
        std::vector<std::string> notes;
    } kCases[] = {
        {"o4 c4 d8 e8", {"v 0 1 60", "v 1 0.5 62", "v 1.5 0.5 64"}},
        {"o4 l8 c. >c+ <<b-", {"v 0 0.75 60", "v 0.75 0.5 73", "v 1.25 0.5 58"}},
        {"o4 c4&c4 d4^8", {"v 0 2 60", "v 2 1.5 62"}},
        {"o4 l4 [c d : e]2", {"v 0 1 60", "v 1 1 62", "v 2 1 64", "v 3 1 60", "v 4 1 62"}},
        {"o4 K2 c4 _12 K-1 c4", {"v 0 1 62", "v 1 1 71"}},
        {"o4 (c>e<g)2 r4 c12", {"v 0 2 60", "v 0 2 76", "v 0 2 67", "v 3 0.333333 60"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.mml);
        EXPECT_EQ(Notes(std::string(kHeader) + "track v " + c.mml + "\n"), c.notes);
    }
}

// $up expands to its definition twice (c d c d), and the indented line continues the same track,
// so its e and f follow at beats 4 and 5.
TEST_F(AudioTool, PhrasesAndIndentedLinesContinueTheTrack) {
    const std::string score = std::string(kHeader) +
                              "def up o4 l4 c d\n"
                              "track v $up $up |\n"
                              "  e4 f4 r2 |\n";
    EXPECT_EQ(Notes(score), (std::vector<std::string>{"v 0 1 60", "v 1 1 62", "v 2 1 60", "v 3 1 62",
                                                      "v 4 1 64", "v 5 1 65"}));
}

TEST_F(AudioTool, BadScoresStopTheBuildWithTheLine) {
    const struct {
        const char* body;
        const char* says;
    } kCases[] = {
        {"track v o4 c4 d4 e4 | f4\n", "line 3"},     // a bar line one beat short
        {"track v c4\ntrack v c2\n", "ends at bar"},  // tracks of different lengths
        {"track v c5\n", "not a note value"},
        {"track v $nothing\n", "unknown phrase"},
        {"track v [c4\n", "without ']'"},
        {"track w c4\n", "unknown voice"},
        {"track v c4 @x\n", "unknown voice"},
        {"tempo 2\ntrack v c4\n", "tempo"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.body);
        std::string messages;
        EXPECT_NE(Run("music", std::string(kHeader) + c.body, dir_ / "out.wav", &messages), 0);
        EXPECT_NE(messages.find(c.says), std::string::npos) << messages;
        EXPECT_FALSE(fs::exists(dir_ / "out.wav"));
    }
}

// At 120 bpm the bar of four quarters lasts 2 s, which is 88200 frames of 44100 Hz stereo. The
// window from 441 to 22050 frames (10 ms to 0.5 s) lies within the rested first beat, so sound
// there can only have come from past the loop's end.
TEST_F(AudioTool, ALoopFoldsWhatRingsPastItsEndOntoItsStart) {
    // One bar at 120 bpm is 2 s; the last note's release and the echo run
    // past the bar and must come back at the start, after a silent first beat.
    const std::string score = std::string(kHeader) +
                              "echo 0.5 0.3 0.3\n"
                              "track v r4 r4 r4 o4 a4\n";
    std::string messages;
    const fs::path wav = dir_ / "loop.wav";
    ASSERT_EQ(Run("music", score, wav, &messages), 0) << messages;
    int channels = 0;
    const std::vector<int16_t> s = Samples(wav, &channels);
    ASSERT_EQ(channels, 2);
    ASSERT_EQ(s.size(), 2u * 88200u);  // exactly the bar, no tail
    EXPECT_EQ(s.front(), 0);
    EXPECT_EQ(s.back(), 0);
    double head = 0;
    for (size_t i = 2 * 441; i < 2 * 22050; ++i) head = std::max(head, std::fabs(double(s[i])));
    EXPECT_GT(head, 300.0) << "the release and echo were not folded onto the start";
}

// c1 lasts four quarters, 2 s at 120 bpm; with the 1.5 s tail that is 3.5 s, or 2 × 154350 =
// 308700 stereo samples.
TEST_F(AudioTool, AOneShotPieceKeepsItsTailAndEndsSilent) {
    const std::string score = std::string(kHeader) +
                              "loop off\ntail 1.5\nfadeout 0.5\n"
                              "track v o4 c1\n";
    std::string messages;
    const fs::path wav = dir_ / "once.wav";
    ASSERT_EQ(Run("music", score, wav, &messages), 0) << messages;
    int channels = 0;
    const std::vector<int16_t> s = Samples(wav, &channels);
    EXPECT_EQ(s.size(), 2u * static_cast<size_t>(3.5 * 44100));
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.front(), 0);
    EXPECT_EQ(s.back(), 0);
}

// The effect is written mono, and its loudest sample must lie within 0.1 dB of −6 dBFS relative to
// 32767.
TEST_F(AudioTool, EffectsReachTheirPeakAndRefuseBadParameters) {
    std::string messages;
    const fs::path wav = dir_ / "fx.wav";
    ASSERT_EQ(Run("sfx", "peak -6\nlayer\nwave square\nfreq 440\nhold 0.1\ndecay 0.1\n", wav, &messages), 0)
        << messages;
    int channels = 0;
    const std::vector<int16_t> s = Samples(wav, &channels);
    EXPECT_EQ(channels, 1);
    int peak = 0;
    for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_NEAR(20 * std::log10(peak / 32767.0), -6.0, 0.1);

    EXPECT_NE(Run("sfx", "layer\ndecay 0\n", dir_ / "bad.wav", &messages), 0);
    EXPECT_NE(messages.find("line"), std::string::npos) << messages;
    EXPECT_NE(Run("sfx", "freq 440\n", dir_ / "bad.wav", &messages), 0);
    EXPECT_NE(messages.find("line 1"), std::string::npos) << messages;
    EXPECT_NE(Run("sfx", "layer\nwobble 3\n", dir_ / "bad.wav", &messages), 0);
    EXPECT_NE(messages.find("wobble"), std::string::npos) << messages;
}

}  // namespace
