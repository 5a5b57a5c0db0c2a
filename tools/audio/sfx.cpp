/*
 * Turns a line-based parameter text into a mono sound effect. Each 'layer' line starts a new
 * Layer, and the key lines after it set that layer's fields, while 'peak' sets a target level for
 * the whole effect. Once every layer passes its checks, each one is rendered into one shared
 * buffer and summed. The sum is then scaled so its loudest sample lands at the peak level, and
 * short fades are applied at both ends. RenderLayer works out each sample's pitch from the layer's
 * pitch program and its level from Envelope.
 */
#include "sfx.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "dsp.h"

namespace zqa {

namespace {

// One oscillator voice; its times are seconds counted from the layer's own start, after delay, and
// any field its lines leave unset keeps the default shown.
struct Layer {
    Wave wave = Wave::Pulse;
    double freq = 440;    // Hz at the start
    double slide = 0;     // octaves a second
    double accel = 0;     // octaves a second, a second
    double floorHz = 20;  // the layer falls silent below this pitch
    double duty = 0.5;
    double dutySweep = 0;                         // duty change a second
    double vibDepth = 0;                          // semitones
    double vibRate = 0;                           // Hz
    std::vector<std::pair<double, double>> arps;  // (time, frequency factor)
    double repeat = 0;                            // the pitch program restarts every this many seconds
    double delay = 0;
    double attack = 0.002;
    double hold = 0.05;
    double punch = 0;  // extra level at the start of the hold, fading over it
    double decay = 0.2;
    double lowpass = 0;       // Hz, 0 = open
    double lowpassSweep = 0;  // octaves a second
    double resonance = 0;
    double highpass = 0;  // Hz, 0 = open
    double vol = 1;
    // Starts the layer's noise generator; RenderEffect gives each new layer its own default, so
    // two noise layers differ unless a seed line sets them equal.
    uint32_t seed = 1;

    double Length() const { return delay + attack + hold + decay; }
};

double Envelope(const Layer& l, double t) {
    if (t < l.attack) return t / l.attack;
    t -= l.attack;
    if (t < l.hold) return 1.0 + l.punch * (1.0 - t / l.hold);
    t -= l.hold;
    if (t < l.decay) return 1.0 - t / l.decay;
    return 0.0;
}

void RenderLayer(const Layer& l, std::vector<float>* mix) {
    // The layer writes into the shared mix from this offset; samples before its delay are left as
    // other layers made them.
    const size_t start = static_cast<size_t>(l.delay * kRate);
    const size_t n = static_cast<size_t>((l.attack + l.hold + l.decay) * kRate);
    // Layers add into one buffer, so it grows to the end of the longest layer and never shrinks;
    // newly added samples start at zero.
    if (mix->size() < start + n) mix->resize(start + n, 0.0f);
    Noise noise(l.seed);
    Svf lp;
    OnePoleHigh hp;
    double phase = 0, held = noise.Next(), duty = l.duty;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // With repeat set, only the pitch program (slide, accel, arps) restarts each period;
        // vibrato, duty sweep and filter sweep keep running on the absolute time t.
        const double tp = l.repeat > 0 ? std::fmod(t, l.repeat) : t;
        // Slide and accel are in octaves, so the pitch moves exponentially: freq 440, slide -2 and
        // tp 0.5 give 440 × 2^-1 = 220 Hz.
        double f = l.freq * std::exp2(l.slide * tp + 0.5 * l.accel * tp * tp);
        // Every arp whose time has passed multiplies in, so they compound: (0.1, 1.5) and (0.2, 2)
        // give ×3 from 0.2 s on.
        for (const auto& [at, factor] : l.arps) {
            if (tp >= at) f *= factor;
        }
        if (l.vibDepth > 0) f *= std::exp2(l.vibDepth / 12.0 * std::sin(2 * kPi * l.vibRate * t));
        // Once the pitch drops under floorHz the layer ends for good, even if vibrato or a repeat
        // would raise it again, and the rest of its span stays silent.
        if (f < l.floorHz) break;
        double v;
        if (l.wave == Wave::Noise) {
            // Noise is sampled and held eight times a period: low pitches
            // rumble, high ones hiss.
            const double dt = std::min(1.0, 8.0 * f / kRate);
            phase += dt;
            if (phase >= 1.0) {
                phase -= 1.0;
                held = noise.Next();
            }
            v = held;
        } else {
            // Capped at half a cycle per sample, so pitches above kRate / 2 play as if they were
            // at kRate / 2.
            const double dt = std::min(0.5, f / kRate);
            // The duty sweep runs on absolute time and is clamped to 0.05–0.95 so the pulse never
            // disappears.
            duty = std::clamp(l.duty + l.dutySweep * t, 0.05, 0.95);
            v = Osc(l.wave, phase, dt, duty);
            phase += dt;
            if (phase >= 1.0) phase -= 1.0;
        }
        // The cutoff sweeps in octaves a second from its start value; lp and hp keep state from
        // sample to sample, which is why each layer makes its own.
        if (l.lowpass > 0) v = lp.Low(v, l.lowpass * std::exp2(l.lowpassSweep * t), l.resonance);
        if (l.highpass > 0) v = hp.Run(v, l.highpass);
        (*mix)[start + i] += static_cast<float>(v * Envelope(l, t) * l.vol);
    }
}

}  // namespace

// Parses line by line, with '#' starting a comment, and stops at the first bad line with its
// number in *error; nothing is rendered unless every line parsed and every layer passed the
// checks.
bool RenderEffect(const std::string& text, std::vector<float>* out, std::string* error) {
    std::vector<Layer> layers;
    double peakDb = -3.0;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& what) {
        *error = "line " + std::to_string(lineNo) + ": " + what;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream ls(line);
        std::string key;
        if (!(ls >> key)) continue;
        if (key == "layer") {
            layers.emplace_back();
            // Default seeds step by 7919 per layer: the first layer gets 7919 and the second
            // 15838.
            layers.back().seed = static_cast<uint32_t>(layers.size() * 7919);
            continue;
        }
        // peak applies to the whole effect and may come before any layer; a later peak line
        // replaces an earlier one.
        if (key == "peak") {
            if (!(ls >> peakDb)) return fail("peak needs a level in dBFS");
            continue;
        }
        // Every other key sets a field of the most recent layer.
        if (layers.empty()) return fail("'" + key + "' before the first 'layer'");
        Layer& l = layers.back();
        if (key == "wave") {
            std::string w;
            if (!(ls >> w) || !ParseWave(w, &l.wave)) return fail("unknown wave '" + w + "'");
            continue;
        }
        if (key == "arp") {
            double at, factor;
            if (!(ls >> at >> factor)) return fail("arp needs a time and a factor");
            l.arps.emplace_back(at, factor);
            continue;
        }
        if (key == "vibrato") {
            if (!(ls >> l.vibDepth >> l.vibRate)) return fail("vibrato needs a depth and a rate");
            continue;
        }
        if (key == "seed") {
            if (!(ls >> l.seed)) return fail("seed needs a number");
            continue;
        }
        // Plain numeric parameters reach their Layer fields through member pointers; a key given
        // twice keeps its last value.
        static const struct {
            const char* name;
            double Layer::*field;
        } kFields[] = {{"freq", &Layer::freq},
                       {"slide", &Layer::slide},
                       {"accel", &Layer::accel},
                       {"floor", &Layer::floorHz},
                       {"duty", &Layer::duty},
                       {"dutysweep", &Layer::dutySweep},
                       {"repeat", &Layer::repeat},
                       {"delay", &Layer::delay},
                       {"attack", &Layer::attack},
                       {"hold", &Layer::hold},
                       {"punch", &Layer::punch},
                       {"decay", &Layer::decay},
                       {"lowpass", &Layer::lowpass},
                       {"lowpasssweep", &Layer::lowpassSweep},
                       {"resonance", &Layer::resonance},
                       {"highpass", &Layer::highpass},
                       {"vol", &Layer::vol}};
        bool known = false;
        for (const auto& f : kFields) {
            if (key == f.name) {
                if (!(ls >> l.*(f.field))) return fail(key + " needs a number");
                known = true;
            }
        }
        if (!known) return fail("unknown parameter '" + key + "'");
    }
    if (layers.empty()) return fail("no layer");
    for (const Layer& l : layers) {
        // Zero-length phases would divide by zero in the envelope.
        if (l.attack < 0.001 || l.hold < 0 || l.decay < 0.001 || l.freq <= 0)
            return fail("a layer needs attack and decay of at least 1 ms and a positive freq");
    }
    // The buffer is rebuilt from empty, so its length ends up as the largest delay plus attack,
    // hold and decay of any layer.
    out->clear();
    for (const Layer& l : layers) RenderLayer(l, out);

    float peak = 0;
    for (float s : *out) peak = std::max(peak, std::fabs(s));
    // An effect that produced only zeros, for example one whose freq starts below its floor,
    // cannot be normalised.
    if (peak <= 0) return fail("the effect is silent");
    // Scales so the loudest sample reaches peakDb: the default -3 dBFS targets about 0.708, so a
    // raw peak of 1.416 gets a gain of 0.5.
    const float gain = static_cast<float>(std::pow(10.0, peakDb / 20.0) / peak);
    for (float& s : *out) s *= gain;
    // A few milliseconds of fade at both ends so that neither edge clicks.
    const size_t fade = std::min<size_t>(out->size() / 4, kRate / 500);
    for (size_t i = 0; i < fade; ++i) {
        // kRate / 500 makes each fade 2 ms, and the quarter-length cap keeps the two fades from
        // overlapping on short effects; the very first and last samples become silent.
        const float g = static_cast<float>(i) / fade;
        (*out)[i] *= g;
        (*out)[out->size() - 1 - i] *= g;
    }
    return true;
}

}  // namespace zqa
