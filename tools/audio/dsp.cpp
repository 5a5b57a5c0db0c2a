/*
 * Maps wave names to the Wave enum, writes float samples as a 16-bit PCM WAV file, and reads a
 * whole file into a string. WriteWav builds the 44-byte header and the sample data in memory with
 * the little-endian Put16 and Put32 helpers. It then writes a temporary file and renames it over
 * the target.
 */
#include "dsp.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace zqa {

bool ParseWave(const std::string& name, Wave* out) {
    // 'square' is another name for the pulse wave; names must match exactly, including case.
    static const struct {
        const char* name;
        Wave wave;
    } kWaves[] = {{"pulse", Wave::Pulse}, {"square", Wave::Pulse}, {"triangle", Wave::Triangle},
                  {"saw", Wave::Saw},     {"sine", Wave::Sine},    {"noise", Wave::Noise}};
    for (const auto& w : kWaves) {
        if (name == w.name) {
            *out = w.wave;
            return true;
        }
    }
    return false;
}

// Appends the low byte and then the high byte, the little-endian order that WAV uses.
static void Put16(std::string* s, uint16_t v) {
    s->push_back(static_cast<char>(v & 0xFF));
    s->push_back(static_cast<char>(v >> 8));
}

static void Put32(std::string* s, uint32_t v) {
    Put16(s, static_cast<uint16_t>(v & 0xFFFF));
    Put16(s, static_cast<uint16_t>(v >> 16));
}

bool WriteWav(const std::string& path, const std::vector<float>& samples, int channels, std::string* error) {
    // Two bytes per 16-bit sample; samples already holds every channel's values.
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // The RIFF size counts everything after this field: the 36 remaining header bytes plus the
    // data.
    Put32(&out, 36 + dataBytes);
    out += "WAVEfmt ";
    Put32(&out, 16);
    Put16(&out, 1);  // PCM
    Put16(&out, static_cast<uint16_t>(channels));
    Put32(&out, kRate);
    // Byte rate: at 44100 Hz in stereo this is 44100 * 2 * 2 = 176400.
    Put32(&out, kRate * channels * 2);
    Put16(&out, static_cast<uint16_t>(channels * 2));
    Put16(&out, 16);
    out += "data";
    Put32(&out, dataBytes);
    for (float f : samples) {
        // Clamped to [-1, 1], then scaled and rounded: 0.5 becomes 16384 and -1 becomes -32767.
        double v = std::clamp(static_cast<double>(f), -1.0, 1.0) * 32767.0;
        Put16(&out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v))));
    }
    // Written beside the target and renamed, so an interrupted build never
    // leaves a half file that looks up to date.
    const std::string tmp = path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary);
        if (!f) {
            *error = "cannot write " + tmp;
            return false;
        }
        f.write(out.data(), static_cast<std::streamsize>(out.size()));
        if (!f) {
            *error = "write failed: " + tmp;
            return false;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        *error = "cannot rename " + tmp + " to " + path;
        return false;
    }
    return true;
}

bool ReadText(const std::string& path, std::string* out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::ostringstream ss;
    ss << f.rdbuf();
    *out = ss.str();
    return true;
}

}  // namespace zqa
