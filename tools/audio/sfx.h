// The sound-effect generator: layers of one oscillator each, with a pitch
// program (slide, arpeggio, vibrato, repeat) and an attack-hold-decay envelope.
#pragma once

#include <string>
#include <vector>

namespace zqa {

// Renders the effect described by the parameter text into mono samples at
// kRate; false with *error naming the line on a bad parameter.
bool RenderEffect(const std::string& text, std::vector<float>* out, std::string* error);

}  // namespace zqa
