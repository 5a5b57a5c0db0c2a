// Small building blocks shared by the effect generator and the music renderer:
// band-limited oscillators, a noise source, filters and the WAV writer.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace zqa {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// Smooths the jump of a naive saw or pulse at a phase wrap; without it the
// high notes of the leads fold back into audible whistles.
inline double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

enum class Wave { Pulse, Triangle, Saw, Sine, Noise };

bool ParseWave(const std::string& name, Wave* out);

// One oscillator sample at phase t in [0, 1) stepping dt a sample. The pulse
// is centred so that narrow duties carry no DC offset into the mix.
inline double Osc(Wave w, double t, double dt, double duty) {
    switch (w) {
        case Wave::Pulse: {
            double v = t < duty ? 1.0 : -1.0;
            v += PolyBlep(t, dt);
            double t2 = t - duty;
            if (t2 < 0) t2 += 1.0;
            v -= PolyBlep(t2, dt);
            return v - (2.0 * duty - 1.0);
        }
        case Wave::Triangle:
            return t < 0.5 ? 4.0 * t - 1.0 : 3.0 - 4.0 * t;
        case Wave::Saw:
            return 2.0 * t - 1.0 - PolyBlep(t, dt);
        case Wave::Sine:
            return std::sin(2.0 * kPi * t);
        case Wave::Noise:
            return 0.0;
    }
    return 0.0;
}

// xorshift32: the same seed gives the same file on every build.
struct Noise {
    uint32_t s;
    explicit Noise(uint32_t seed) : s(seed ? seed : 0x9E3779B9u) {}
    double Next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return (s >> 8) * (2.0 / 16777216.0) - 1.0;
    }
};

// Chamberlin state-variable filter, run twice a sample so that cutoffs near
// the top of the band stay stable.
struct Svf {
    double low = 0, band = 0;
    double Low(double x, double cutoffHz, double q) {
        double f = 2.0 * std::sin(kPi * std::min(cutoffHz, kRate * 0.22) / (2.0 * kRate));
        double damp = 2.0 * (1.0 - std::min(q, 0.95));
        for (int i = 0; i < 2; ++i) {
            low += f * band;
            double high = x - low - damp * band;
            band += f * high;
        }
        return low;
    }
};

struct OnePoleHigh {
    double prevIn = 0, out = 0;
    double Run(double x, double cutoffHz) {
        double a = 1.0 / (1.0 + 2.0 * kPi * cutoffHz / kRate);
        out = a * (out + x - prevIn);
        prevIn = x;
        return out;
    }
};

// Writes 16-bit PCM; samples are interleaved when channels is 2. Values are
// clamped to the 16-bit range.
bool WriteWav(const std::string& path, const std::vector<float>& samples, int channels, std::string* error);

// Reads a whole text file; false when it cannot be opened.
bool ReadText(const std::string& path, std::string* out);

}  // namespace zqa
